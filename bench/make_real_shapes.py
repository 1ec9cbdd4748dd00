#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes two .docx files with the shape of real documents that were slow to check:

  large-specification.docx  a technical specification of about 245,000 words whose text part is
                            about 7.5 MB of XML (headings, numbered clauses, tables, paragraphs of
                            many formatted runs with revision ids and proofing marks), holding
                            about 5,900 distinct misspelt words, so that an automatic run makes
                            about that many replace-alls;
  repeated-word.docx        a 39,000-word document in which one misspelt word occurs 3,650 times.

The same seed gives the same documents. Timings with bench/bench_real_shapes.sh.

    bench/make_real_shapes.py OUTDIR [--words 245000] [--distinct 5908] [--repeat-words 39000]
                                     [--repeats 3650] [--seed 7]
"""
import argparse
import os
import random
import zipfile
from xml.sax.saxutils import escape

VOCABULARY = """
the of and to in is be that for it as with by on this are or an from at shall which not each value
field element attribute parameter section clause table figure document processing part package name
type default content relationship specified following defined optional required consumer producer
application implementation behavior conformance schema namespace reference identifier entry index
string integer boolean number length offset range character paragraph run property style format
numbering level list item cell row column border width height margin indentation spacing alignment
font size color theme language text graphic drawing shape picture image object frame anchor position
header footer footnote endnote comment revision insertion deletion change tracking bookmark field
hyperlink target source relationship part media storage compression archive version compatibility
setting option mode state value values specifies indicates represents contains describes determines
when then unless otherwise where whether if any all both either neither other such same given first
last next previous parent child sibling root node child descendant ancestor sequence order group
""".split()
ALPHABET = "abcdefghijklmnopqrstuvwxyz"

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>"""
RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>"""
NAMESPACES = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
              'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')


def typo(word, rng):
    i = rng.randrange(1, len(word) - 1)
    kind = rng.randrange(4)
    if kind == 0:
        return word[:i] + word[i + 1:]
    if kind == 1:
        return word[:i] + word[i] + word[i:]
    if kind == 2:
        return word[:i] + word[i + 1] + word[i] + word[i + 2:]
    return word[:i] + rng.choice(ALPHABET) + word[i + 1:]


def distinct_typos(count, rng):
    words = [w for w in VOCABULARY if len(w) >= 5]
    vocabulary = set(VOCABULARY)
    found = []
    seen = set()
    while len(found) < count:
        candidate = typo(rng.choice(words), rng)
        if candidate not in seen and candidate not in vocabulary:
            seen.add(candidate)
            found.append(candidate)
    return found


def run(text, rng, bold=False):
    rsid = "00%06X" % rng.randrange(1 << 24)
    props = '<w:rFonts w:ascii="Cambria" w:hAnsi="Cambria"/>' + ('<w:b/>' if bold else '') + '<w:sz w:val="20"/>'
    space = ' xml:space="preserve"' if text.startswith(' ') or text.endswith(' ') else ''
    return '<w:r w:rsidRPr="%s"><w:rPr>%s</w:rPr><w:t%s>%s</w:t></w:r>' % (rsid, props, space, escape(text))


def paragraph(words, rng, style=None, typos=()):
    """A paragraph of the given words in runs of a few words; misspelt words get proofing marks."""
    ppr = '<w:pPr><w:pStyle w:val="%s"/></w:pPr>' % style if style else '<w:pPr><w:spacing w:after="120"/></w:pPr>'
    body = []
    i = 0
    while i < len(words):
        n = rng.randrange(5, 11)
        chunk = words[i:i + n]
        i += n
        text = " ".join(chunk) + (" " if i < len(words) else "")
        if any(w in typos for w in chunk):
            body.append('<w:proofErr w:type="spellStart"/>' + run(text, rng) + '<w:proofErr w:type="spellEnd"/>')
        else:
            body.append(run(text, rng, bold=rng.random() < 0.05))
    rsid = "00%06X" % rng.randrange(1 << 24)
    return '<w:p w:rsidR="%s" w:rsidRDefault="%s">%s%s</w:p>' % (rsid, rsid, ppr, "".join(body))


def table(rng, rows, columns):
    cells = []
    for _ in range(rows):
        row = []
        for _ in range(columns):
            words = [rng.choice(VOCABULARY) for _ in range(rng.randrange(1, 6))]
            row.append('<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>%s</w:tc>' % paragraph(words, rng))
        cells.append("<w:tr>%s</w:tr>" % "".join(row))
    return ('<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/></w:tblPr>%s</w:tbl>'
            % "".join(cells)), rows * columns * 3


def document(blocks):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document %s><w:body>%s'
            '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:body></w:document>' % (NAMESPACES, "".join(blocks)))


def write_docx(path, document_xml):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", RELS)
        z.writestr("word/document.xml", document_xml)
    return len(document_xml.encode("utf-8"))


def specification(words, distinct, rng):
    typos = distinct_typos(distinct, rng)
    # Each misspelling once or twice, spread over the text.
    placements = {}
    for t in typos:
        for _ in range(rng.choice((1, 1, 2))):
            placements.setdefault(rng.randrange(words), t)
    typo_set = set(typos)
    blocks = []
    written = 0
    clause = 0
    while written < words:
        clause += 1
        if clause % 25 == 1:
            heading = [rng.choice(VOCABULARY).capitalize() for _ in range(rng.randrange(2, 6))]
            blocks.append(paragraph(["%d" % (clause // 25 + 1)] + heading, rng, style="Heading1"))
            written += len(heading) + 1
        if clause % 60 == 0:
            xml, count = table(rng, 6, 4)
            blocks.append(xml)
            written += count
        length = rng.randrange(40, 140)
        sentence = []
        for k in range(length):
            position = written + k
            sentence.append(placements.get(position) or rng.choice(VOCABULARY))
        sentence[0] = sentence[0].capitalize()
        blocks.append(paragraph(["%d.%d" % (clause // 25 + 1, clause % 25)] + sentence, rng, typos=typo_set))
        written += length + 1
    return document(blocks), written


def repeated_word(words, repeats, rng):
    word = "recieved"
    every = words // repeats
    blocks = []
    written = 0
    placed = 0
    while written < words:
        length = rng.randrange(40, 100)
        sentence = []
        for _ in range(length):
            written += 1
            if written % every == 0 and placed < repeats:
                sentence.append(word)
                placed += 1
            else:
                sentence.append(rng.choice(VOCABULARY))
        sentence[0] = sentence[0].capitalize()
        blocks.append(paragraph(sentence, rng, typos={word}))
    return document(blocks), written, placed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("--words", type=int, default=245000)
    parser.add_argument("--distinct", type=int, default=5908)
    parser.add_argument("--repeat-words", type=int, default=39000)
    parser.add_argument("--repeats", type=int, default=3650)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.outdir, exist_ok=True)

    xml, written = specification(args.words, args.distinct, rng)
    size = write_docx(os.path.join(args.outdir, "large-specification.docx"), xml)
    print("large-specification.docx: %d words, %d distinct misspellings, %.1f MB of text XML"
          % (written, args.distinct, size / 1e6))
    xml, written, placed = repeated_word(args.repeat_words, args.repeats, rng)
    size = write_docx(os.path.join(args.outdir, "repeated-word.docx"), xml)
    print("repeated-word.docx: %d words, \"recieved\" %d times, %.1f MB of text XML" % (written, placed, size / 1e6))


if __name__ == "__main__":
    main()
