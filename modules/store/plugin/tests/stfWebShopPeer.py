#!/usr/bin/env python3
"""The web shop's side of the firm database, for the store plug-in's walks.

The online store is a web application outside this system that writes into
the firm database: a buyer who registers becomes a WebUsers row, and an order
is written as the order, its payment, the order naming that payment, then
its lines.
This peer does the same through psql, one transaction per order, so that a
walk meets orders as the shop leaves them.

    stfWebShopPeer.py --host H --port P --user U --db D user ID EMAIL NAME
    stfWebShopPeer.py --host H --port P --user U --db D order ID SITE USER STATE \
        CUR EQU WAREHOUSE PAYGUID PAYNAME BARCODE:ELEMENT:QNT:PRICE[:NOTE] ...

Every value reaches SQL as a quoted literal; a line's tax is 15 % of its
quantity times its price, its total the two added, and the order's total
their sum, as the shop works them out.
"""

import argparse
import subprocess
import sys
from decimal import ROUND_HALF_EVEN, Decimal


def literal(value):
    return "'" + str(value).replace("'", "''") + "'"


def number(value):
    return str(Decimal(value))


def run(args, sql):
    done = subprocess.run(
        ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", args.host, "-p", args.port, "-U", args.user,
         "-d", args.db, "-1", "-f", "-"],
        input=sql, text=True, capture_output=True)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        sys.exit(done.returncode)


def user_sql(rest):
    user, email, name = rest
    return ('insert into "WebUsers" ("WusrID", "WusrEmail", "WusrName") values (%s, %s, %s);\n'
            % (int(user), literal(email), literal(name)))


def order_sql(rest):
    order, site, user, state, cur, equ, warehouse, pay_guid, pay_name = rest[:9]
    order = int(order)
    lines = []
    total = Decimal(0)
    for number_, spec in enumerate(rest[9:]):
        parts = spec.split(":", 4)
        barcode, element, qnt, price = parts[:4]
        note = parts[4] if len(parts) > 4 else ""
        base = Decimal(qnt) * Decimal(price)
        tax = (base * Decimal("0.15")).quantize(Decimal("0.0001"), rounding=ROUND_HALF_EVEN)
        total += base + tax
        lines.append(
            'insert into "WordItems" ("WortmMaster", "WortmNumber", "WortmBarcode", "WortmElement", "WortmQnt", '
            '"WortmPrice", "WortmTaxRate", "WortmTax", "WortmTotal", "WortmNote") values (%d, %d, %s, %d, %s, %s, '
            '15, %s, %s, %s);\n'
            % (order, number_, literal(barcode), int(element), number(qnt), number(price), tax, base + tax,
               literal(note)))
    payment = ('insert into "WordPayments" ("WorpyID", "WorpyOrder", "WorpyPayGuid", "WorpyPayName", "WorpyTotal", '
               '"WorpyCreateDate") values (%d, %d, %s, %s, %s, now());\n'
               % (order, order, literal(pay_guid), literal(pay_name), total))
    head = ('insert into "WebOrders" ("WordID", "WordSite", "WordUser", "WordCode", "WordCount", "WordCur", '
            '"WordEqu", "WordTotal", "WordWarehouse", "WordNote", "WordCreateDate", "WordState") '
            'values (%d, %d, %d, %s, %d, %d, %s, %s, %d, %s, now(), %d);\n'
            % (order, int(site), int(user), literal("W-%d" % order), len(lines), int(cur), number(equ), total,
               int(warehouse), literal("طلب من المتجر الالكتروني"), int(state)))
    paid = 'update "WebOrders" set "WordPayRefID" = %d where "WordID" = %d;\n' % (order, order)
    return head + payment + paid + "".join(lines)


def main():
    parser = argparse.ArgumentParser()
    for name in ("host", "port", "user", "db"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("what", choices=("user", "order"))
    parser.add_argument("rest", nargs="+")
    args = parser.parse_args()
    run(args, user_sql(args.rest) if args.what == "user" else order_sql(args.rest))


if __name__ == "__main__":
    main()
