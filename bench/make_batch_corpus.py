#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the batch benchmark's documents: COUNT .docx files of about WORDS words each, in which about
one word in a hundred has a typo (a letter dropped, doubled, swapped with the next or replaced).
The same seed gives the same documents.

    bench/make_batch_corpus.py OUTDIR [--count 60] [--words 800] [--typos 0.01] [--seed 1] [--paragraphs N]

With --paragraphs N the same sentences are spread over N paragraphs of about equal length instead
of five sentences to a paragraph (--paragraphs 1: the whole text in one paragraph).
"""
import argparse
import os
import random
import zipfile
from xml.sax.saxutils import escape

VOCABULARY = """
the of and to in is was that for it with as his on be at by this had not are but from or have an they
which one you were her all she there would their we him been has when who will more no if out so said
what up its about into than them can only other new some could time these two may then do first any my
now such like our over man me even most made after also did many before must through back years where
much your way well down should because each just those people how too little state good very make world
still own see men work long get here between both life being under never day same another know while
last might us great old year off come since against go came right used take three states himself few
house use during without again place around however home small found thought went say part once general
high upon school every does got united left number course war until always away something fact though
water less public put think almost hand enough far took head yet government system better set told
nothing night end why called didn't eyes find going look asked later knew point next city program give
group toward young days let room president side social given present several order national possible
rather second face per among form important often things looked early white case john become large big
need four within felt along children saw best church ever least power development light thought family
interest want members others mind country area problem report meeting customer letter travel project
proposal newsletter minutes budget schedule review quarter manager office service product market client
""".split()
ALPHABET = "abcdefghijklmnopqrstuvwxyz"

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>"""
RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>"""


def typo(word, rng):
    if len(word) < 3:
        return word + rng.choice(ALPHABET)
    i = rng.randrange(1, len(word) - 1)
    kind = rng.randrange(4)
    if kind == 0:
        return word[:i] + word[i + 1:]
    if kind == 1:
        return word[:i] + word[i] + word[i:]
    if kind == 2:
        return word[:i] + word[i + 1] + word[i] + word[i + 2:]
    return word[:i] + rng.choice(ALPHABET) + word[i + 1:]


def paragraphs(words, typo_rate, rng, count=None):
    result, sentence = [], []
    for n in range(words):
        word = rng.choice(VOCABULARY)
        if rng.random() < typo_rate:
            word = typo(word.replace("'", ""), rng)
        if not sentence:
            word = word[0].upper() + word[1:]
        sentence.append(word)
        if len(sentence) >= rng.randrange(8, 20) or n == words - 1:
            result.append(" ".join(sentence) + ".")
            sentence = []
    if count:
        return [" ".join(result[len(result) * i // count:len(result) * (i + 1) // count]) for i in range(count)]
    # about five sentences to a paragraph
    return [" ".join(result[i:i + 5]) for i in range(0, len(result), 5)]


def document_xml(paras):
    body = "".join('<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % escape(p) for p in paras)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
            '<w:body>%s<w:sectPr/></w:body></w:document>' % body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("--count", type=int, default=60)
    parser.add_argument("--words", type=int, default=800)
    parser.add_argument("--typos", type=float, default=0.01)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--paragraphs", type=int, default=None)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.outdir, exist_ok=True)
    for k in range(1, args.count + 1):
        path = os.path.join(args.outdir, "document%03d.docx" % k)
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", CONTENT_TYPES)
            z.writestr("_rels/.rels", RELS)
            z.writestr("word/document.xml", document_xml(paragraphs(args.words, args.typos, rng, args.paragraphs)))


if __name__ == "__main__":
    main()
