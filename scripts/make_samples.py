#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the sample documents shipped in the program's "Samples" folder.

Each is a small WordprocessingML (.docx) document with correctly spelled prose that carries some
typical misspellings, a table, a header and a footer, a text box (DrawingML with a VML fallback that
holds the same text) and words split across runs with different formatting.
Standard library only.  Usage: make_samples.py [output folder]
"""
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

NS = {
    'w': 'http://schemas.openxmlformats.org/wordprocessingml/2006/main',
    'r': 'http://schemas.openxmlformats.org/officeDocument/2006/relationships',
    'wp': 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing',
    'a': 'http://schemas.openxmlformats.org/drawingml/2006/main',
    'wps': 'http://schemas.microsoft.com/office/word/2010/wordprocessingShape',
    'mc': 'http://schemas.openxmlformats.org/markup-compatibility/2006',
    'v': 'urn:schemas-microsoft-com:vml',
    'o': 'urn:schemas-microsoft-com:office:office',
    'w10': 'urn:schemas-microsoft-com:office:word',
}
XMLNS = ' '.join('xmlns:%s="%s"' % kv for kv in NS.items())
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

RUN_PROPS = {'b': '<w:b/>', 'i': '<w:i/>', 'u': '<w:u w:val="single"/>', 'r': '<w:color w:val="C00000"/>'}


def runs(text):
    """Text with {fmt:part} pieces becomes runs; fmt letters: b bold, i italic, u underline, r red."""
    out = []
    pos = 0
    for m in re.finditer(r'\{([biur]+):([^}]*)\}', text):
        if m.start() > pos:
            out.append(('', text[pos:m.start()]))
        out.append((m.group(1), m.group(2)))
        pos = m.end()
    if pos < len(text):
        out.append(('', text[pos:]))
    xml = []
    for fmt, part in out:
        props = ''.join(RUN_PROPS[f] for f in fmt)
        rpr = '<w:rPr>%s</w:rPr>' % props if props else ''
        xml.append('<w:r>%s<w:t xml:space="preserve">%s</w:t></w:r>' % (rpr, escape(part)))
    return ''.join(xml)


def para(text, style=None, extra=''):
    ppr = '<w:pPr><w:pStyle w:val="%s"/></w:pPr>' % style if style else ''
    return '<w:p>%s%s%s</w:p>' % (ppr, extra, runs(text))


def table(rows):
    width = 9000 // len(rows[0])
    grid = ''.join('<w:gridCol w:w="%d"/>' % width for _ in rows[0])
    border = ''.join('<w:%s w:val="single" w:sz="4" w:space="0" w:color="000000"/>' % side
                     for side in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV'))
    body = []
    for i, row in enumerate(rows):
        cells = []
        for cell in row:
            text = '{b:%s}' % cell if i == 0 else cell
            cells.append('<w:tc><w:tcPr><w:tcW w:w="%d" w:type="dxa"/></w:tcPr>%s</w:tc>' % (width, para(text)))
        body.append('<w:tr>%s</w:tr>' % ''.join(cells))
    return ('<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/><w:tblBorders>%s</w:tblBorders></w:tblPr>'
            '<w:tblGrid>%s</w:tblGrid>%s</w:tbl>' % (border, grid, ''.join(body)))


def text_box(lines, shape_id):
    content = '<w:txbxContent>%s</w:txbxContent>' % ''.join(para(line) for line in lines)
    cx, cy = 2160000, 900000  # EMU: 6 cm x 2.5 cm
    choice = (
        '<mc:Choice Requires="wps"><w:drawing>'
        '<wp:anchor distT="45720" distB="45720" distL="114300" distR="114300" simplePos="0" '
        'relativeHeight="%d" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
        '<wp:simplePos x="0" y="0"/>'
        '<wp:positionH relativeFrom="column"><wp:posOffset>3780000</wp:posOffset></wp:positionH>'
        '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
        '<wp:extent cx="%d" cy="%d"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
        '<wp:wrapSquare wrapText="bothSides"/><wp:docPr id="%d" name="Text Box %d"/><wp:cNvGraphicFramePr/>'
        '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
        '<wps:wsp><wps:cNvSpPr txBox="1"/>'
        '<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%d" cy="%d"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FFFFF0"/></a:solidFill>'
        '<a:ln w="9525"><a:solidFill><a:srgbClr val="404040"/></a:solidFill></a:ln></wps:spPr>'
        '<wps:txbx>%s</wps:txbx>'
        '<wps:bodyPr rot="0" vert="horz" wrap="square" lIns="91440" tIns="45720" rIns="91440" bIns="45720" '
        'anchor="t" anchorCtr="0"><a:noAutofit/></wps:bodyPr></wps:wsp>'
        '</a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>'
        % (251659264 + shape_id, cx, cy, shape_id, shape_id, cx, cy, content))
    fallback = (
        '<mc:Fallback><w:pict>'
        '<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe">'
        '<v:stroke joinstyle="miter"/><v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>'
        '<v:shape id="Text Box %d" o:spid="_x0000_s%d" type="#_x0000_t202" '
        'style="position:absolute;margin-left:297.65pt;margin-top:0;width:170.1pt;height:70.85pt;'
        'z-index:%d;mso-wrap-style:square" fillcolor="#fffff0" strokecolor="#404040">'
        '<v:textbox>%s</v:textbox><w10:wrap type="square"/></v:shape></w:pict></mc:Fallback>'
        % (shape_id, 1025 + shape_id, 251659264 + shape_id, content))
    return '<w:r><mc:AlternateContent>%s%s</mc:AlternateContent></w:r>' % (choice, fallback)


def document_xml(doc):
    body = [para(doc['title'], 'Heading1')]
    paragraphs = doc['paragraphs']
    # The text box is anchored in the first body paragraph.
    body.append('<w:p>%s%s</w:p>' % (text_box(doc['box'], 1), runs(paragraphs[0])))
    body.extend(para(p) for p in paragraphs[1:3])
    body.append(table(doc['table']))
    body.extend(para(p) for p in paragraphs[3:])
    sect = ('<w:sectPr><w:headerReference w:type="default" r:id="rIdHeader1"/>'
            '<w:footerReference w:type="default" r:id="rIdFooter1"/>'
            '<w:pgSz w:w="11906" w:h="16838"/>'
            '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/>'
            '</w:sectPr>')
    return DECL + '<w:document %s><w:body>%s%s</w:body></w:document>' % (XMLNS, ''.join(body), sect)


def header_footer_xml(tag, text, style):
    return DECL + '<w:%s %s>%s</w:%s>' % (tag, XMLNS, para(text, style), tag)


STYLES = DECL + (
    '<w:styles xmlns:w="%s">'
    '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri"/><w:sz w:val="22"/>'
    '<w:lang w:val="en-US"/></w:rPr></w:rPrDefault>'
    '<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>'
    '<w:next w:val="Normal"/><w:pPr><w:keepNext/><w:spacing w:before="240" w:after="120"/><w:outlineLvl w:val="0"/></w:pPr>'
    '<w:rPr><w:b/><w:color w:val="1F3864"/><w:sz w:val="32"/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/>'
    '<w:pPr><w:jc w:val="right"/></w:pPr><w:rPr><w:sz w:val="18"/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Footer"><w:name w:val="footer"/><w:basedOn w:val="Normal"/>'
    '<w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:sz w:val="18"/></w:rPr></w:style>'
    '</w:styles>' % NS['w'])

SETTINGS = DECL + ('<w:settings xmlns:w="%s"><w:defaultTabStop w:val="720"/>'
                   '<w:characterSpacingControl w:val="doNotCompress"/></w:settings>' % NS['w'])

CONTENT_TYPES = DECL + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>'
    '<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>'
    '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>'
    '<Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/>'
    '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
    '<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>'
    '</Types>')

PACKAGE_RELS = DECL + (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>'
    '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>'
    '</Relationships>')

DOCUMENT_RELS = DECL + (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
    '<Relationship Id="rIdSettings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>'
    '<Relationship Id="rIdHeader1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>'
    '<Relationship Id="rIdFooter1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/>'
    '</Relationships>')


def core_xml(title):
    return DECL + (
        '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
        '<dc:title>%s</dc:title><dc:creator>Orvanite samples</dc:creator>'
        '<dcterms:created xsi:type="dcterms:W3CDTF">2021-08-31T09:00:00Z</dcterms:created>'
        '<dcterms:modified xsi:type="dcterms:W3CDTF">2021-08-31T09:00:00Z</dcterms:modified>'
        '</cp:coreProperties>' % escape(title))


APP = DECL + ('<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
              '<Application>Orvanite sample generator</Application></Properties>')


# Misspellings used on purpose: teh, recieve, definately, seperate, wich, occured, untill, beleive,
# adress, neccessary, acommodate, tommorow, calender, goverment, enviroment, begining, wierd,
# noticable, occassion, publically, existance, independant, concious, truely, arguement.
DOCUMENTS = [
    {
        'file': 'Sample 1 - Meeting Minutes.docx',
        'title': 'Minutes of the Monthly Team Meeting',
        'header': 'Riverside Office - Internal',
        'footer': 'Minutes prepared by the secretary. Please {b:adress} questions to the chair.',
        'box': ['Action items are {b:due} by Friday.', 'Everyone will {i:recieve} a copy {u:tommorow}.'],
        'paragraphs': [
            'The meeting started at ten o\'clock in the small conference room. The chair welcomed '
            'everyone and noted that teh agenda had been sent out a week earlier.',
            'The first item was the move to the new building. The facilities manager said the '
            'rooms would {b:accom}{i:odate} every team, but the car park would {b:defin}{i:ately} be '
            'smaller. A {i:seperate} plan for cyclists will follow.',
            'Several members asked wich printers would be moved first. Nobody could recall that a '
            'similar delay had occured before the last move.',
            'The next meeting is on the first Monday of the month. Minutes will not be final untill '
            'the chair has approved them.',
            'We beleive that the new calender will help everyone plan their holidays in good time.',
        ],
        'table': [['Topic', 'Owner', 'Status'],
                  ['Building move', 'Facilities', 'Definately on track'],
                  ['Printer list', 'IT support', 'Waiting for the goverment form'],
                  ['Holiday calender', 'Secretary', 'Done']],
    },
    {
        'file': 'Sample 2 - Customer Letter.docx',
        'title': 'Reply to a Customer Inquiry',
        'header': 'Quenmark Garden Supplies',
        'footer': 'Quenmark Garden Supplies, 12 Mill Lane - registered in the {i:enviroment} register',
        'box': ['Order reference: 4471-B', 'Please keep this {b:numbr} for your records.'],
        'paragraphs': [
            'Dear Mrs Fenwick, thank you for your letter of the third of this month. We were sorry to '
            'hear that teh parcel arrived damaged.',
            'We {b:recie}{i:ve} many orders at this time of year, and it is {u:neccessary} to check '
            'each one by hand. A replacement has been sent under {i:sep}{b:erate} cover and should '
            'arrive soon.',
            'If the replacement is also damaged, please let us know wich items are affected. We '
            'definately want to put this right.',
            'The delay occured because the courier changed its depot at the begining of the month.',
            'We beleive the new depot will be faster once it has settled in. Thank you for your '
            'patience, and we look forward to serving you again.',
        ],
        'table': [['Item', 'Quantity', 'Note'],
                  ['Clay pots', '6', 'Two were broken'],
                  ['Seed trays', '12', 'Arrived safely'],
                  ['Garden twine', '3', 'Wierd color, to be checked']],
    },
    {
        'file': 'Sample 3 - Travel Report.docx',
        'title': 'Report on the Visit to the Northern Branch',
        'header': 'Travel report - August',
        'footer': 'Page footer: this report is not for {b:publically} shared folders.',
        'box': ['Distance traveled: 420 km', 'Expenses will {i:definately} be claimed {u:seperately}.'],
        'paragraphs': [
            'The train left on time, and the journey north took a little under four hours. The '
            'countryside was green after teh rain of the previous week.',
            'The branch manager met us at the station. She explained that the {b:offi}{i:ce} had '
            'grown quickly and that a {i:noti}{b:cable} lack of space had occured in the spring.',
            'We visited the warehouse, wich is now shared with another company. Staff said they '
            'would recieve new shelving soon.',
            'We did not leave untill late in the evening, because the last train was delayed.',
            'On this occassion everything went well, and we beleive a second visit next year would '
            'be useful for both offices.',
        ],
        'table': [['Day', 'Place', 'Purpose'],
                  ['Monday', 'Northern branch', 'Meet the manager'],
                  ['Tuesday', 'Warehouse', 'Check the existance of the new stock'],
                  ['Wednesday', 'Station hotel', 'Write the report']],
    },
    {
        'file': 'Sample 4 - Project Proposal.docx',
        'title': 'Proposal for a Shared Document Archive',
        'header': 'Draft proposal - for discussion',
        'footer': 'Prepared for the board. An {i:independant} review is planned.',
        'box': ['Budget: to be agreed', 'Start: the {b:begining} of next quarter'],
        'paragraphs': [
            'Every department keeps its own copies of contracts and letters. This proposal '
            'describes a shared archive that teh whole company can search.',
            'Staff would no longer need {i:seperate} folders for each project. Each document would '
            '{b:recie}{u:ve} a reference number when it is filed, so that it is {u:defin}{b:itely} '
            'found again.',
            'We must decide wich formats the archive accepts. In the past, problems occured when '
            'old files could not be opened.',
            'The archive will not replace paper records untill the legal department agrees. We '
            'beleive this can be done within a year.',
            'The main arguement for the archive is the time it saves. Staff are concious of how '
            'long a search takes today, and they would truely welcome a faster way.',
        ],
        'table': [['Phase', 'Duration', 'Result'],
                  ['Survey', 'Two months', 'List of every folder'],
                  ['Pilot', 'Three months', 'One department uses the archive'],
                  ['Roll-out', 'Six months', 'The whole company is neccessary to include']],
    },
    {
        'file': 'Sample 5 - Café Newsletter.docx',
        'title': 'News from the Corner Café',
        'header': 'Corner Café - Autumn newsletter',
        'footer': 'Corner Café, open every day except Monday. We {i:acommodate} groups on request.',
        'box': ['Recipe of the month:', 'apple cake with {b:cinammon} and a little {i:vanila}.'],
        'paragraphs': [
            'Autumn has arrived, and with it teh first apples from the orchard behind the café.',
            'Our guests will {b:recie}{i:ve} a free cup of tea with every slice of cake this '
            'month. Cakes for {i:sep}{b:erate} diets are marked on the board.',
            'Many of you asked wich flour we use. It comes from a mill in the next village, where '
            'a small fire occured last year.',
            'The terrace stays open untill the first frost. We definately recommend a warm coat.',
            'We beleive good food brings people together, and we thank you for your custom.',
        ],
        'table': [['Day', 'Special', 'Price'],
                  ['Tuesday', 'Pumpkin soup', '4.50'],
                  ['Thursday', 'Apple cake', '3.20'],
                  ['Saturday', 'Brunch for two, very popluar', '18.00']],
    },
]


def write(doc, folder):
    path = os.path.join(folder, doc['file'])
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        def add(name, text):
            info = zipfile.ZipInfo(name, date_time=(2021, 8, 31, 9, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode('utf-8'))
        add('[Content_Types].xml', CONTENT_TYPES)
        add('_rels/.rels', PACKAGE_RELS)
        add('docProps/core.xml', core_xml(doc['title']))
        add('docProps/app.xml', APP)
        add('word/document.xml', document_xml(doc))
        add('word/_rels/document.xml.rels', DOCUMENT_RELS)
        add('word/styles.xml', STYLES)
        add('word/settings.xml', SETTINGS)
        add('word/header1.xml', header_footer_xml('hdr', doc['header'], 'Header'))
        add('word/footer1.xml', header_footer_xml('ftr', doc['footer'], 'Footer'))
    return path


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'program', 'Samples')
    os.makedirs(folder, exist_ok=True)
    for doc in DOCUMENTS:
        print(write(doc, folder))


if __name__ == '__main__':
    main()
