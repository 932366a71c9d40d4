#!/usr/bin/python3
"""Reference results of the script editor's find and replace-all, from Python's re.

Writes tests/fixtures/script/find_reference.txt, one case per line, fields separated by tabs, every
text as its UTF-16 units in four hex digits each ("-" for an empty text), lines joined by 000A:
  find     options text pattern hits          hits: every occurrence top to bottom as line:column
  replace  options text pattern replacement count result
Random lines mix Latin, Cyrillic with ё and Ё, digits, '_', blanks and operators: over these
characters re.IGNORECASE folds exactly as the editor does (a-z, а-я, ё to their capitals).
Whole words: the character before must be a delimiter unless at column 0, the one after a
delimiter or the line's end. Replace all resumes right after each inserted replacement, so the
reference replaces one match at a time on the changed line, as the editor does.
Run with /usr/bin/python3 from anywhere; the output is committed.
"""
import os
import random
import re

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'script')
DELIMITERS = '\t !"&\'()*+,-./:;<=>?[\\]^{|}~'
ALPHABET = 'abcxyzABCXYZ' + 'абвёжяАБВЁЖЯ' + '019_' + ' \t' + '+-*/=(){};.,<>!'
FIND_DOWN, WHOLE_WORD, MATCH_CASE = 1, 2, 4


def hex_units(text):
    if not text:
        return '-'
    return ''.join('%04X' % ord(c) for c in text)


def compile_pattern(pattern, options):
    delimiters = re.escape(DELIMITERS)
    body = re.escape(pattern)
    if options & WHOLE_WORD:
        body = '(?<![^%s])%s(?![^%s])' % (delimiters, body, delimiters)
    return re.compile(body, 0 if options & MATCH_CASE else re.IGNORECASE)


def all_hits(lines, pattern, options):
    regex = compile_pattern(pattern, options)
    hits = []
    for number, line in enumerate(lines):
        position = 0
        while True:
            match = regex.search(line, position)
            if not match:
                break
            hits.append('%d:%d' % (number, match.start()))
            position = match.start() + 1
    return hits


def replace_all(lines, pattern, replacement, options):
    regex = compile_pattern(pattern, options)
    count = 0
    result = []
    for line in lines:
        position = 0
        while True:
            match = regex.search(line, position)
            if not match:
                break
            line = line[:match.start()] + replacement + line[match.end():]
            position = match.start() + len(replacement)
            count += 1
        result.append(line)
    return count, result


def random_text(rng, count, longest):
    return ''.join(rng.choice(ALPHABET) for _ in range(rng.randint(0, longest))) if count else ''


def random_lines(rng):
    return [random_text(rng, 1, 30) for _ in range(rng.randint(1, 6))]


def random_pattern(rng, lines):
    text = ''.join(lines)
    if text and rng.random() < 0.7:
        start = rng.randrange(len(text))
        piece = text[start:start + rng.randint(1, 3)]
        return ''.join(c.swapcase() if rng.random() < 0.3 else c for c in piece)
    return random_text(rng, 1, 2) or 'a'


def main():
    rng = random.Random(46)
    out = ['# Python re reference of find (every occurrence) and replace all; see tools/gen_find_reference.py']
    for _ in range(240):
        lines = random_lines(rng)
        pattern = random_pattern(rng, lines)
        options = rng.randrange(8) & ~FIND_DOWN
        hits = all_hits(lines, pattern, options)
        out.append('\t'.join(['find', str(options), hex_units('\n'.join(lines)), hex_units(pattern),
                              ','.join(hits) or '-']))
    for _ in range(120):
        lines = random_lines(rng)
        pattern = random_pattern(rng, lines)
        replacement = random_text(rng, rng.randrange(2), 3)
        options = rng.randrange(8) & ~FIND_DOWN
        count, result = replace_all(lines, pattern, replacement, options)
        out.append('\t'.join(['replace', str(options), hex_units('\n'.join(lines)), hex_units(pattern),
                              hex_units(replacement), str(count), hex_units('\n'.join(result))]))
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, 'find_reference.txt'), 'w', encoding='ascii') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
