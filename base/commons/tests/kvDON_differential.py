#!/usr/bin/env python3
"""Differential check of the JSON reader and writer against Python's json module.

  kvDON_differential.py generate DIR SEED COUNT
      writes DIR/doc_<n>.json: random documents in the many forms json.dumps
      gives (indented or not, ASCII escapes or raw UTF-8, odd separators).
  kvDON_differential.py compare DIR
      for every DIR/doc_<n>.json, reads each DIR/doc_<n>.<form> that the
      program under test wrote from it, and checks that Python reads the same
      document from both. Numbers compare after rounding to 15 significant
      digits, which is what the writer keeps. Prints the differences and exits
      with 1 when there are any.
"""

import json
import pathlib
import random
import sys

# Characters strings are made of: plain ASCII, the characters JSON escapes,
# other control characters, Latin, Arabic, and characters outside the BMP.
ALPHABET = (
    [chr(c) for c in range(0x20, 0x7F)]
    + ['"', "\\", "/", "\b", "\f", "\n", "\r", "\t", "\x00", "\x01", "\x1f", "\x7f"]
    + ["é", "ß", "ñ", "€", "\u00a0", "\u2028"]
    + [chr(c) for c in range(0x621, 0x64B)]
    + ["😀", "𝄞", "\U0010FFFF", "\uFFFD", "\uFEFF"]
)


def random_string(rng):
    length = rng.choice([0, 1, 2, 5, 12, 40])
    return "".join(rng.choice(ALPHABET) for _ in range(length))


def random_number(rng):
    kind = rng.randrange(6)
    if kind == 0:
        return rng.randint(-1000, 1000)
    if kind == 1:
        return rng.randint(-(10**18), 10**18)
    if kind == 2:
        return float("%.*g" % (rng.randint(1, 15), rng.uniform(-1e6, 1e6)))
    if kind == 3:
        # Up to 15 significant digits at any scale.
        digits = rng.randint(1, 15)
        mantissa = rng.randint(10 ** (digits - 1), 10**digits - 1) * rng.choice([1, -1])
        return float("%de%d" % (mantissa, rng.randint(-300, 300) - digits + 1))
    if kind == 4:
        return rng.choice([0.0, -0.0, 0.5, 1e20, 1.5e-7, 123456789012345.0, 0.1, 1e-5, 1e15, 1e16])
    return float("%.15g" % rng.random())


def random_value(rng, depth):
    kind = rng.randrange(10 if depth < 6 else 6)
    if kind == 0:
        return None
    if kind == 1:
        return rng.choice([True, False])
    if kind in (2, 3):
        return random_number(rng)
    if kind in (4, 5):
        return random_string(rng)
    if kind in (6, 7):
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(6))]
    return {random_string(rng): random_value(rng, depth + 1) for _ in range(rng.randrange(6))}


def dumps(rng, value):
    return json.dumps(
        value,
        ensure_ascii=rng.choice([True, False]),
        indent=rng.choice([None, None, 0, 2, 4, "\t"]),
        separators=rng.choice([None, (",", ":"), (" , ", " : ")]),
    )


def generate(folder, seed, count):
    rng = random.Random(seed)
    folder.mkdir(parents=True, exist_ok=True)
    for n in range(count):
        # Every fifth document is a scalar at the top level.
        value = random_value(rng, 5) if n % 5 == 0 else random_value(rng, 0)
        (folder / ("doc_%d.json" % n)).write_bytes(dumps(rng, value).encode("utf-8"))


def canonical(value):
    if isinstance(value, bool) or value is None or isinstance(value, str):
        return value
    if isinstance(value, (int, float)):
        return float("%.15g" % float(value))
    if isinstance(value, list):
        return [canonical(item) for item in value]
    return {key: canonical(item) for key, item in value.items()}


def compare(folder):
    failures = []
    checked = 0
    for original in sorted(folder.glob("doc_*.json")):
        expected = canonical(json.loads(original.read_bytes().decode("utf-8")))
        for written in sorted(folder.glob(original.stem + ".*")):
            if written.suffix == ".json":
                continue
            checked += 1
            text = written.read_bytes().decode("utf-8")
            try:
                actual = canonical(json.loads(text))
            except ValueError as error:
                failures.append("%s: not JSON (%s): %r" % (written.name, error, text[:200]))
                continue
            if actual != expected:
                failures.append("%s: differs\n  expected %r\n  written  %r" % (written.name, expected, actual))
    for failure in failures[:20]:
        print(failure)
    print("checked %d texts, %d differ" % (checked, len(failures)))
    if checked == 0:
        return 1
    return 1 if failures else 0


def main(argv):
    if len(argv) == 5 and argv[1] == "generate":
        generate(pathlib.Path(argv[2]), int(argv[3]), int(argv[4]))
        return 0
    if len(argv) == 3 and argv[1] == "compare":
        return compare(pathlib.Path(argv[2]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
