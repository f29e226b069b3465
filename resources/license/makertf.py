#!/usr/bin/env python3
"""Writes license.<lang>.rtf from license.<lang>.txt: the first line is the
title, blank lines separate paragraphs; characters outside ASCII become RTF
Unicode escapes, so the files are plain ASCII."""
import sys


def escape(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch in '\\{}':
            out.append('\\' + ch)
        elif code < 128:
            out.append(ch)
        else:
            out.append('\\u%d?' % (code if code < 32768 else code - 65536))
    return ''.join(out)


def convert(source, target):
    with open(source, encoding='utf-8') as f:
        paragraphs = [p.replace('\n', ' ').strip() for p in f.read().split('\n\n') if p.strip()]
    lines = ['{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}',
             '\\viewkind4\\uc1\\pard\\sa120\\f0\\fs16']
    lines.append('\\b\\fs20 ' + escape(paragraphs[0]) + '\\b0\\fs16\\par')
    for p in paragraphs[1:]:
        lines.append(escape(p) + '\\par')
    lines.append('}')
    with open(target, 'w', encoding='ascii', newline='\r\n') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    for lang in sys.argv[1:] or ['en', 'cs']:
        convert('license.%s.txt' % lang, 'license.%s.rtf' % lang)
