#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into OUTDIR/<target>/.

Usage: seeds.py OUTDIR

Seeds are the shapes the unit tests use (feeds of the four kinds, charsets,
byte-order marks, DOCTYPEs, CDATA, character references, address files, feed
addresses with credentials) plus the small feeds of bench/gen_corpus.py.
Deterministic: the same files on every run.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

RSS = (b'<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0"><channel><title>T</title>'
       b'<item><title>One &amp; two</title><link>https://a.example/1</link>'
       b'<description>&lt;p&gt;First &lt;b&gt;bold&lt;/b&gt;&lt;/p&gt;</description></item>'
       b'<item><title><![CDATA[Caf\xc3\xa9 <i>x</i>]]></title><link>https://a.example/2</link>'
       b'<description><![CDATA[<p>Second</p>]]></description></item></channel></rss>')
RDF = (b'<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" '
       b'xmlns="http://purl.org/rss/1.0/"><channel/><item><title>R&#233;sum&#xE9;</title>'
       b'<link>https://b.example/r</link><description>d</description></item></rdf:RDF>')
ATOM = (b'<feed xmlns="http://www.w3.org/2005/Atom"><entry><title type="html">A</title>'
        b'<link rel="replies" href="https://c.example/x#c"/>'
        b'<link rel="alternate" href="https://c.example/a?x=1&amp;y=2"/>'
        b'<content type="html">&lt;b&gt;c&lt;/b&gt;</content></entry></feed>')
DOCTYPE = (b'<!DOCTYPE rss PUBLIC "-//Netscape//DTD RSS 0.91//EN" '
           b'"http://my.netscape.com/publish/formats/rss-0.91.dtd">\n' + RSS[38:])
LAUGHS = (b'<!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;">]>'
          b'<rss><channel><item><title>&lol2;</title></item></channel></rss>')
LATIN1 = (b'<?xml version="1.0" encoding="ISO-8859-1"?><rss><channel><item>'
          b'<title>Caf\xe9 \x93quoted\x94</title></item></channel></rss>')
UTF16 = b'\xff\xfe' + '<rss><channel><item><title>\u4e2d\u6587</title></item></channel></rss>'.encode('utf-16-le')
CONTROLS = b'<rss><channel><item><title>a\x01b\x0bc\xef\xbf\xbe</title></item></channel></rss>'
JAPANESE = '<title>\u65e5\u672c\u8a9e \uff76\uff85 ~\\</title>'
CHINESE = '<title>\u4e2d\u6587\u3001\u7e41\u9ad4</title>'
KOREAN = '<title>\ud55c\uad6d\uc5b4 \uac02</title>'
TAGS = b'<p>a</p> <> <<b>> <a\rb> x\xe2\x80\xa8<y> <!-- c --> <br/>'
HIDDEN = (b'<script type="x">a<b>c</b></SCRIPT >d<style>p{}</style><!-- x > y -->'
          b'<a <!-- \r --><h1>T</h1><table><tr><td>1</td></tr></table><script>open')
REFERENCES = (b'caf&eacute; &amp;amp; &copy 2026 &notit; &#8212;&#x2014;&#X41&#0;&#x80;'
              b'&#xD800;&#1114112;&#1;&nGt;&CounterClockwiseContourIntegral;&#;&')

JSON_FEED = ('{"version":"https://jsonfeed.org/version/1.1","title":"J","items":[{"id":"1",'
             '"url":"https://d.example/1","external_url":"https://d.example/e","title":"AT&amp;amp;T \\u00e9","content_html":"<p>a</p>",'
             '"date_published":"2026-12-07T10:00:00Z"},{"id":2,"external_url":"https://d.example/x",'
             '"content_text":"t","summary":"s"},{"url":1,"summary":"only"},[]]}').encode()
JSON_V1 = (b'\xef\xbb\xbf {"version":"http://jsonfeed.org/version/1","items":[{"title":"Caf\xc3\xa9",'
           b'"date_modified":"2026-12-07","_x":{"a":[1,2.5e3,-0,true,false,null]}}]}')

FEEDS = [RSS, RDF, ATOM, DOCTYPE, LAUGHS, LATIN1, UTF16, CONTROLS, JSON_FEED, JSON_V1]
# Web pages naming their feeds, as the discovery tests have them.
PAGES = [b'<!DOCTYPE html><html><head><base href="/sub/"><link rel="Home alternate" '
         b'type="application/rss+xml" href=" feed.xml?a=1&amp;b=2 "></head><body><p>x</body></html>',
         b'<link rel=alternate type=application/atom+xml href="//cdn.example/a b\xc3\xa9">'
         b'<link rel=alternate type=application/feed+json href=j>',
         b'<html><body><div><link rel="ALTERNATE" type="Application/RDF+XML; q=1" href="../r#x">'
         b'<base href="https://other.example/x/"></div>',
         b'<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"><head>'
         b'<link rel="alternate" type="application/rss+xml" href="javascript:alert(1)"/></head></html>']


def bench_feeds():
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(HERE, '..', '..', 'bench', 'gen_corpus.py'), folder,
                        '--items', '2', '--small', '2'], check=True, stdout=subprocess.DEVNULL)
        names = ['rss2-20.xml', 'atom-20.xml', 'rdf-20.xml', 'json-20.json']
        return [open(os.path.join(folder, name), 'rb').read() for name in names]


def seeds():
    feeds = FEEDS + bench_feeds()
    # feed_path: the first byte chooses kind (bits 0-1), keeping HTML (bit 2), UTF-8 header (bit 3).
    feed_path = [bytes([mode]) + feed for feed in feeds for mode in (0, 12)]
    feed_path += [b'\x01' + RSS, b'\x02' + RDF, b'\x03' + ATOM, b'\x00<html><body>404</body></html>']
    # decode_body: the first byte chooses the Content-Type; 0 takes it from the first line.
    decode_body = [b'\x00text/xml; charset=ISO-8859-1\n' + LATIN1, b'\x00application/xml; charset="koi8-r"\n\xc1\xc2',
                   b'\x00text/xml; charset=utf-16\n' + UTF16[2:], b'\x01' + RSS, b'\x02' + LATIN1,
                   b'\x03' + UTF16, b'\x03\xef\xbb\xbf' + RSS, b'\x03\xfe\xff\x00<\x00r',
                   b'\x03<?xml version="1.0" encoding="windows-1251"?><r>\xc0</r>', b'\x01bad \xc3\x28 \xed\xa0\x80']
    # decode_body, modes 4-11: the multi-byte encodings, in the order of the target's list.
    legacy = [('shift_jis', JAPANESE), ('euc_jp', JAPANESE), ('iso2022_jp_ext', JAPANESE), ('gb18030', CHINESE),
              ('big5hkscs', CHINESE), ('euc_kr', KOREAN), ('utf-16-be', KOREAN), ('utf-16-le', CHINESE + '\U0001F600')]
    decode_body += [bytes([4 + mode]) + text.encode(codec) + b'\x81' for mode, (codec, text) in enumerate(legacy)]
    cleaning = feeds + [TAGS, b'<!doctype x>a<!DOCTYPE\r>b<!DOCTYPE >>', b'\x00\x1f\t\n\r']
    address_lines = [b'https://a.example/feed\r\nhttps://b.example/rss\r\n', b'a\rb\nc\r\n\nd\n',
                     b'\r\n\r\n', b'only\n', b'\xff\xfe\x00bin\r\x00']
    file_names = [b'https://user:pass@host.example:8080/path?q=1#f', b'http://a@b@c/d',
                  b'feed.example/no-scheme', b'ftp://host/@notuser', b'\x05abcdeHello World-1 \xc3\xa9']
    # json_feed: the body as the reader gets it after decoding.
    json_feed = [JSON_FEED, JSON_V1, feeds[-1], b'{"items":[{"id":1,}]}', b'{"a":' + b'[' * 1100,
                 b'{"items":5,"items":[{"url":"u","url":"v","\\u0075rl":"w"}]}']
    return {
        'feed_path': feed_path,
        'json_feed': json_feed,
        'decode_body': decode_body,
        'clean_feed_text': cleaning,
        'strip_html': cleaning + [HIDDEN, REFERENCES],
        'address_lines': address_lines,
        'file_names': file_names,
        'feed_discovery': PAGES + [RSS, ATOM, TAGS, HIDDEN],
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for target, inputs in seeds().items():
        folder = os.path.join(sys.argv[1], target)
        os.makedirs(folder, exist_ok=True)
        for number, data in enumerate(inputs):
            with open(os.path.join(folder, 'seed-%02d' % number), 'wb') as out:
                out.write(data)


if __name__ == '__main__':
    main()
