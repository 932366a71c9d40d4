#!/usr/bin/python3
"""Random tables of points as Python's csv module (or a web page) writes them, and what reading each must give.

Writes tests/fixtures/table_import/csv_tables.txt for the engine test of the table reader. Each
table is four lines:
  mark M                 the decimal mark of the user's settings the table is read with: the one of
                         the locale that wrote it ('.' English, ',' Russian)
  text <the table's text, with \\t, \\r, \\n and \\\\ written as escapes>
  pairs x y x y ...      the points the table holds (Python's shortest round-trip numbers), or
  refuse ROW COLUMN      the first row and column the reader must refuse (rows counted from 1,
                         headings and blank lines included)
  other same|differs     read with the other locale's mark: the same outcome, or other numbers
                         (only a table whose cells show no decimal mark and hold a "1,250" that
                         reads both ways may give other numbers)
and a comment line before it saying how it was written. The tables come in both locales: an
English one (comma between cells, decimal point, commas between digit groups) and a Russian one
(semicolon, tab or comma between cells, decimal comma, no-break or narrow no-break spaces between
digit groups), also with blanks between cells, as HTML tables, with quoted cells, headings, blank
lines, empty, missing and extra cells. The expected outcome follows from what was written: the
cell holding the fault, or none.

Writes tests/fixtures/table_import/one_number_lines.txt as well: one line of text a case, each one
number as a spreadsheet or a document writes it, its digits grouped by a plain, no-break, thin or
narrow no-break space or by commas, with a line end or none, for the engine test of a number
pasted in place. Each case is one line "M<TAB>text<TAB>value": the user's decimal mark of the
locale that wrote it, the text (escaped as above) and the number it holds.

Writes tests/fixtures/table_import/number_columns.txt as well: texts of two to four lines, each
line one number as one locale writes it, blanks (plain, no-break, thin or narrow no-break spaces)
between the digit groups of one line at least, some lines without groups, under a heading at
times, for the engine test of a column of numbers. Each case is one line
"M<TAB>first<TAB>text<TAB>values": the user's decimal mark of the locale that wrote it, the text's
line of the first number, the text (escaped as above) and the numbers, a line each.

Writes tests/fixtures/table_import/split_texts.txt as well: texts that split at their commas or
blanks, for the engine test of the rules that read them one way in every door: lines of two whole
numbers between commas (a heading of names or quoted fields at times), and lines of grouped numbers
beside one line of two short numbers or of a doubled group blank. Each case is one line
"text<TAB>with the point<TAB>with the comma": the text (escaped as above) and what the pairs doors
make of it with the user's point mark and with the comma mark, "pairs x y ..." or "refuse ROW
COLUMN".
Run with /usr/bin/python3 from anywhere; the output is committed.
"""
import csv
import io
import os
import random
import re

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'table_import')
SEED = 92
TABLES_PER_KIND = 60

HEADINGS = [['t', 'y'], ['x', 'y'], ['время', 'значение'], ['Вход', 'Выход'], ['time, s', 'value'],
            ['Время [сек]', 'Значение']]
SPECIAL = [0.30000000000000004, 1e-08, 5e-324, 1.7976931348623157e+308, -2.5e-07, 0.1, 1e+20, 1234567.891]
GROUP_BLANKS = ['\u00a0', '\u202f']
# A comma before three digits that could group them as well: 1,250 is 1.25 or 1250.
TWO_WAYS = re.compile(r'^[+-]?[1-9]\d{0,2},\d{3}$')


def random_value(rng):
    kind = rng.random()
    if kind < 0.3:
        return float(rng.randint(-3000, 3000))
    if kind < 0.45:
        return float(rng.randint(-3000000, 3000000))
    if kind < 0.55:
        return rng.choice(SPECIAL) * rng.choice([1, -1])
    if kind < 0.7:
        return round(rng.uniform(-2000, 2000), rng.randint(0, 4))
    if kind < 0.8:
        return rng.randint(1, 999) + rng.randint(1, 999) / 1000.0  # three decimals: 1.125
    return rng.uniform(-10, 10)


def english(value, grouped):
    if value == int(value) and abs(value) < 1e15:
        return format(int(value), ',') if grouped else str(int(value))
    return format(value, ',') if grouped else repr(value)


def russian(value, grouped, blank):
    text = english(value, grouped)
    return text.replace(',', '\x00').replace('.', ',').replace('\x00', blank)


def write_rows(rows, delimiter, quoting, terminator):
    out = io.StringIO()
    writer = csv.writer(out, delimiter=delimiter, quoting=quoting, lineterminator=terminator)
    for row in rows:
        writer.writerow(row)
    return out.getvalue()


def escape(text):
    return text.replace('\\', '\\\\').replace('\t', '\\t').replace('\r', '\\r').replace('\n', '\\n')


def shows(cell):
    """The decimal mark a cell shows by itself: a point (or commas grouping digits), a comma that
    can only be decimal, or none."""
    if '.' in cell or cell.count(',') >= 2:
        return 'point'
    if ',' in cell and not TWO_WAYS.match(cell):
        return 'comma'
    return None


def text_mark(data_rows, delimiter, user_mark):
    """The one decimal mark of the text: the first its cells show, else a semicolon text's comma,
    else the user's."""
    for row in data_rows:
        for cell in row or []:
            mark = shows(cell)
            if mark:
                return mark
    return 'comma' if delimiter == ';' else user_mark


DIGIT_GROUP_BLANKS = ' \u00a0\u202f\u2009'


def are_digit_groups(runs):
    """Digit runs as a thousands separator makes them: the first of one to three digits, not led by
    a zero, every other of three."""
    return bool(runs) and 0 < len(runs[0]) <= 3 and runs[0][0] != '0' and all(len(r) == 3 for r in runs[1:])


def scan_cell(cell):
    """What the reader's cell rule makes of a cell's text on its own: (kind, shows), kind one of
    'number', 'two ways', None, shows 'point', 'comma' or None (model/table_numbers.cpp)."""
    if not cell:
        return None, None
    at, end = 0, len(cell)
    if cell[0] in '+-':
        at = 1
    runs, marks = [''], []
    while at < end:
        c = cell[at]
        if c.isascii() and c.isdigit():
            runs[-1] += c
            at += 1
            continue
        blank = c in DIGIT_GROUP_BLANKS
        if c not in '.,' and not blank:
            break
        if not runs[-1] and (marks or blank):
            return None, None
        marks.append(' ' if blank else c)
        runs.append('')
        at += 1
    exponent = at < end
    if at < end and cell[at] in 'eE':
        at += 1
        if at < end and cell[at] in '+-':
            at += 1
        digits = at
        while at < end and cell[at].isascii() and cell[at].isdigit():
            at += 1
        if at == digits:
            return None, None
    if at != end or (not runs[-1] and (not marks or marks[-1] != '.' or not runs[-2])):
        return None, None
    points, commas, blanks = marks.count('.'), marks.count(','), marks.count(' ')
    if not marks:
        return 'number', None
    if points > 1:
        return None, None
    if points == 1:
        if marks[-1] != '.' or (commas and blanks) or (len(runs) > 2 and not are_digit_groups(runs[:-1])):
            return None, None
        return 'number', 'point'
    if commas == 0:
        return ('number', None) if are_digit_groups(runs) else (None, None)
    if commas == 1 and blanks == 0:
        if not exponent and are_digit_groups(runs[:2]):
            return 'two ways', None
        return 'number', 'comma'
    if commas == 1 and marks[-1] == ',':
        return ('number', 'comma') if are_digit_groups(runs[:-1]) else (None, None)
    return ('number', 'point') if blanks == 0 and are_digit_groups(runs) else (None, None)


def is_one_number(text):
    return scan_cell(text.strip())[0] is not None


def lines_one_number_each(lines):
    """Whether every line is one number of one decimal mark, as the reader reads a line whole."""
    shown = {scan_cell(line.strip())[1] for line in lines} - {None}
    return all(is_one_number(line) for line in lines) and len(shown) <= 1


def split_outcome(data_lines, first_line, delimiter, user_mark, heading):
    """What the rules of a plain text without a tab or a semicolon make of its lines (as written,
    from the first number on): ('column', (line, 2)) for lines of one number each, digit groups
    split by blanks on one at least, whatever else is wrong; ('split', (line, 1)) for a line of
    grouped digits split by blanks beside a line that is not one number, or for a comma text whose
    every line is one number too, its commas decimal or between digit groups, unless the text shows
    its commas separate (the user's point mark or a heading of names) and they are no digit groups;
    None where the rows as written hold."""
    if delimiter not in (',', ' '):
        return None
    lines = [(first_line + i, line) for i, line in enumerate(data_lines) if line.strip()]
    if not lines:
        return None
    texts = [line for _, line in lines]
    if lines_one_number_each(texts) and any(c in DIGIT_GROUP_BLANKS for line in texts for c in line.strip()):
        return 'column', (lines[0][0], 2)
    if delimiter == ' ':
        grouped = [n for n, line in lines if ' ' in line.strip() and is_one_number(line)]
        if grouped and not all(is_one_number(line) for line in texts):
            return 'split', (grouped[0], 1)
        return None
    if '"' in ''.join(texts) or not lines_one_number_each(texts):
        return None
    if 'point' not in {scan_cell(line.strip())[1] for line in texts} and (user_mark == 'point' or heading):
        return None
    return 'split', (lines[0][0], 1)


def final_outcome(fault, split):
    """The refusal of a table: a column whatever its faults, else its first fault, else what its
    splits' rules refuse."""
    if split and split[0] == 'column':
        return split[1]
    return fault or (split[1] if split else None)


def expected_outcome(data_rows, first_line):
    """The first refused (row, column), or None, of the data rows as written (lists of cell texts,
    None for a blank line), starting at text line `first_line`."""
    for i, row in enumerate(data_rows):
        line = first_line + i
        if row is None:
            continue
        for column, cell in enumerate(row[:2]):
            if cell.strip() == '':
                return (line, column + 1)
        if len(row) != 2:
            return (line, min(len(row), 2) + 1)
    return None


def other_mark_outcome(data_rows, delimiter, user_mark):
    """Whether the table reads the same with the other locale's mark."""
    other = 'comma' if user_mark == 'point' else 'point'
    if text_mark(data_rows, delimiter, user_mark) == text_mark(data_rows, delimiter, other):
        return 'same'
    cells = [c for row in data_rows if row for c in row[:2]]
    return 'differs' if any(TWO_WAYS.match(c) for c in cells) else 'same'


def html_cell(text, rng):
    """A cell as a web page writes it: a no-break space as an entity at times, the number in a tag
    at times."""
    if rng.random() < 0.5:
        text = text.replace('\u00a0', '&nbsp;')
    if rng.random() < 0.2:
        text = '<b>' + text + '</b>'
    return '<td>' + text + '</td>'


def write_html(heading, layout, rng):
    """The rows as a web page's table: the heading row in TH cells, a blank line as a row without
    cells, comments holding rows at times."""
    out = ['<html><body><table>\n']
    if heading:
        out.append('<tr>' + ''.join('<th>' + h + '</th>' for h in heading) + '</tr>\n')
    for row in layout:
        if rng.random() < 0.15:
            out.append('<!-- <tr><td>9</td><td>9</td></tr> -->\n')
        out.append('<tr>' + ''.join(html_cell(c, rng) for c in (row or [])) + '</tr>\n')
    out.append('</table></body></html>\n')
    return ''.join(out)


def make_table(rng, kind):
    point_locale = kind.endswith('-en')
    delimiter = {'comma': ',', 'semicolon': ';', 'tab': '\t', 'blank': ' ', 'html': None}[kind.split('-')[0]]
    grouped = delimiter != ' ' and rng.random() < 0.5
    blank = rng.choice(GROUP_BLANKS)
    points = [(random_value(rng), random_value(rng)) for _ in range(rng.randint(1, 6))]
    rows = []
    for x, y in points:
        if point_locale:
            rows.append([english(x, grouped), english(y, grouped)])
        else:
            rows.append([russian(x, grouped, blank), russian(y, grouped, blank)])
    if kind == 'blank-ru':
        # A row with one comma could read as two cells split by it: such tables are the engine
        # test's hand-written cases, not these.
        if any(sum(c.count(',') for c in row) == 1 for row in rows):
            return None
    fault = rng.random()
    faulty = rng.randrange(len(rows))
    if fault < 0.12:
        rows[faulty][rng.randrange(2)] = ''
    elif fault < 0.2:
        rows[faulty] = rows[faulty][:1]
    elif fault < 0.28:
        rows[faulty] = rows[faulty] + [rows[faulty][0]]
    layout = []
    for row in rows:
        if rng.random() < 0.1:
            layout.append(None)  # a blank line among the rows
        layout.append(row)
    heading = rng.choice(HEADINGS) if rng.random() < 0.6 else None
    if heading and kind.startswith('blank'):
        heading = [h.replace(' ', '_') for h in heading]
    if delimiter is None:
        text = write_html(heading, layout, rng)
    else:
        quoting = rng.choice([csv.QUOTE_MINIMAL, csv.QUOTE_MINIMAL, csv.QUOTE_ALL])
        if kind.startswith('blank'):
            quoting = csv.QUOTE_MINIMAL
        terminator = rng.choice(['\r\n', '\n'])
        written = ([heading] if heading else []) + [row if row is not None else [] for row in layout]
        text = write_rows(written, delimiter, quoting, terminator)
    if delimiter in ('\t', ';') and delimiter not in text:
        return None  # its one row lost its one separator: no longer a table of this form
    first_line = 2 if heading else 1
    # Leading blank lines are headings too: the rows start at the first that holds a digit.
    while layout and layout[0] is None:
        layout.pop(0)
        first_line += 1
    if kind == 'blank-ru' and all(sum(c.count(',') for c in row) == 1 for row in rows):
        return None  # now every row is two cells split by its comma: a CSV table, not this one
    if kind.startswith('blank'):
        # Between blanks an empty cell is no cell: the row has one missing.
        layout = [[c for c in row if c != ''] if row is not None else None for row in layout]
    user_mark = 'point' if point_locale else 'comma'
    outcome = expected_outcome(layout, first_line)
    other = other_mark_outcome(layout, delimiter, user_mark) if not outcome else 'same'
    if delimiter is not None:
        # The text's own lines from the first number on, as the reader's splits see them.
        data_lines = re.split(r'\r\n|\n', text)[first_line - 1:]
        other_mark = 'comma' if user_mark == 'point' else 'point'
        fault = outcome
        outcome = final_outcome(fault, split_outcome(data_lines, first_line, delimiter, user_mark, heading))
        other_outcome = final_outcome(fault, split_outcome(data_lines, first_line, delimiter, other_mark, heading))
        if outcome != other_outcome:
            other = 'differs'
        elif outcome:
            other = 'same'
    return text, points, outcome, '.' if point_locale else ',', other


ONE_NUMBER_LINES = 3000
# Every blank that groups digits: the plain space, the no-break, the thin and the narrow no-break.
ALL_GROUP_BLANKS = [' ', '\u00a0', '\u2009', '\u202f']


def one_number_value(rng):
    """A number with digits to group: whole, with decimals, three decimals (1,125 reads two ways),
    negative at times."""
    kind = rng.random()
    if kind < 0.35:
        value = float(rng.randint(1000, 10 ** rng.randint(4, 12)))
    elif kind < 0.7:
        value = round(rng.uniform(1000, 10 ** rng.randint(4, 9)), rng.randint(1, 6))
    elif kind < 0.85:
        value = rng.randint(1, 999) + rng.randint(1, 999) / 1000.0
    else:
        value = rng.uniform(0, 1000)
    return -value if rng.random() < 0.3 else value


def one_number_line(rng):
    """A number as one locale writes it alone on a line: (text, user mark, value)."""
    value = one_number_value(rng)
    style = rng.choice(['english commas', 'english blanks', 'russian'])
    if style == 'english commas':
        text, mark = english(value, True), '.'
    elif style == 'english blanks':
        text, mark = english(value, True).replace(',', rng.choice(ALL_GROUP_BLANKS)), '.'
    else:
        text, mark = russian(value, True, rng.choice(ALL_GROUP_BLANKS)), ','
    return text + rng.choice(['', '\r\n', '\n']), mark, value


def write_one_number_lines(rng):
    lines = []
    for _ in range(ONE_NUMBER_LINES):
        text, mark, value = one_number_line(rng)
        lines.append('%s\t%s\t%r' % (mark, escape(text), value))
    with open(os.path.join(OUT, 'one_number_lines.txt'), 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


NUMBER_COLUMNS = 1500
COLUMN_HEADINGS = ['Вход', 'x', 'Время [сек]', 'Значение']


def column_line(rng, russian_locale, grouped):
    """One line of a column: (text, value); grouped lines have digits to group."""
    if grouped:
        value = one_number_value(rng)
        while abs(value) < 1000:
            value = one_number_value(rng)
    elif rng.random() < 0.5:
        value = float(rng.randint(-999, 999))
    else:
        value = round(rng.uniform(-999, 999), rng.randint(1, 3))
    blank = rng.choice(ALL_GROUP_BLANKS)
    if russian_locale:
        return russian(value, grouped, blank), value
    return english(value, grouped).replace(',', blank), value


def number_column(rng):
    """A column as one locale writes it: (text, user mark, first number's line, values)."""
    russian_locale = rng.random() < 0.5
    count = rng.randint(2, 4)
    grouped = [rng.random() < 0.7 for _ in range(count)]
    grouped[rng.randrange(count)] = True
    lines, values = [], []
    for line_grouped in grouped:
        text, value = column_line(rng, russian_locale, line_grouped)
        lines.append(text)
        values.append(value)
    heading = [rng.choice(COLUMN_HEADINGS)] if rng.random() < 0.3 else []
    end = rng.choice(['\r\n', '\n'])
    text = end.join(heading + lines) + rng.choice(['', end])
    return text, ',' if russian_locale else '.', len(heading) + 1, values


def write_number_columns(rng):
    cases = []
    for _ in range(NUMBER_COLUMNS):
        text, mark, first, values = number_column(rng)
        cases.append('%s\t%d\t%s\t%s' % (mark, first, escape(text), ' '.join(repr(v) for v in values)))
    with open(os.path.join(OUT, 'number_columns.txt'), 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(cases) + '\n')


SPLIT_TEXTS = 1000


def comma_text(rng):
    """Lines of two whole numbers between commas, as a CSV of whole numbers writes them or as a
    decimal comma writes one number a line ("0,5" over "1,5"): (text, outcome with the user's point
    mark, with the comma mark). The commas separate where the text shows it (a heading of names
    split by commas, quoted fields, the user's point mark); else the text reads two ways and is
    refused at its first number's line."""
    rows = []
    for _ in range(rng.randint(1, 5)):
        x = rng.randint(-999, 3000)
        y = rng.choice([rng.randint(0, 99), rng.randint(100, 999), rng.randint(1000, 99999)])
        rows.append((x, y))
    heading = rng.random() < 0.25
    quoted = rng.random() < 0.15
    end = rng.choice(['\r\n', '\n'])
    lines = (['x,y'] if heading else []) + [('"%d",%d' if quoted else '%d,%d') % row for row in rows]
    text = end.join(lines) + rng.choice(['', end])
    pairs = 'pairs ' + ' '.join('%r %r' % (float(x), float(y)) for x, y in rows)
    refused = 'refuse %d 1' % (2 if heading else 1)
    return text, pairs, pairs if heading or quoted else refused


def grouped_line(rng, locale, doubled=False):
    """A number of four to six digits, one plain space between its digit groups (two where
    `doubled`), with decimals at times, as the locale writes it."""
    whole = rng.randint(1000, 999999)
    text = '%d%s%03d' % (whole // 1000, '  ' if doubled else ' ', whole % 1000)
    if rng.random() < 0.3:
        text += (',' if locale == 'ru' else '.') + str(rng.randint(1, 99))
    return text


def groups_text(rng):
    """Lines of grouped numbers (1 000) and one line of two short numbers (4 5) or of a doubled
    group blank (2  000): no column and no pairs, refused at the first grouped line whatever the
    user's mark."""
    locale = rng.choice(['en', 'ru'])
    lines = [grouped_line(rng, locale) for _ in range(rng.randint(1, 4))]
    if rng.random() < 0.6:
        odd = '%d %d' % (rng.randint(-99, 99), rng.randint(0, 99))
    else:
        odd = grouped_line(rng, locale, True)
    at = rng.randint(0, len(lines))
    lines.insert(at, odd)
    heading = ['Вход'] if rng.random() < 0.2 else []
    end = rng.choice(['\r\n', '\n'])
    text = end.join(heading + lines) + rng.choice(['', end])
    first_grouped = len(heading) + (1 if at > 0 else 2)
    refused = 'refuse %d 1' % first_grouped
    return text, refused, refused


def write_split_texts(rng):
    cases = []
    for make in (comma_text, groups_text):
        for _ in range(SPLIT_TEXTS):
            text, point, comma = make(rng)
            cases.append('%s\t%s\t%s' % (escape(text), point, comma))
    with open(os.path.join(OUT, 'split_texts.txt'), 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(cases) + '\n')


def main():
    rng = random.Random(SEED)
    lines = ['# Tables written by tools/gen_table_texts.py (Python csv module or HTML, seed %d): "mark" the'
             % SEED,
             '# user\'s decimal mark, "text" the table, "pairs" the points it holds or "refuse" the first row',
             '# and column the reader refuses, "other" what the other locale\'s mark gives.']
    kinds = ['comma-en', 'comma-ru', 'semicolon-ru', 'tab-en', 'tab-ru', 'blank-en', 'blank-ru', 'html-en',
             'html-ru']
    for kind in kinds:
        made = 0
        while made < TABLES_PER_KIND:
            table = make_table(rng, kind)
            if table is None:
                continue
            text, points, outcome, mark, other = table
            made += 1
            lines.append('# %s %d' % (kind, made))
            lines.append('mark ' + mark)
            lines.append('text ' + escape(text))
            if outcome:
                lines.append('refuse %d %d' % outcome)
            else:
                lines.append('pairs ' + ' '.join('%r %r' % (x, y) for x, y in points))
            lines.append('other ' + other)
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, 'csv_tables.txt'), 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')
    write_one_number_lines(random.Random(SEED))
    write_number_columns(random.Random(SEED + 1))
    write_split_texts(random.Random(SEED + 2))


if __name__ == '__main__':
    main()
