#!/usr/bin/env python3
"""The figures a table of bills must store, worked out on exact decimals.

Reads the bills as JSON on stdin (written by stcBillMoney_test.cpp) and prints
one line per stored figure, in the form the test's psql queries print them:

  bill N|cur debit|cur credit|debit|credit|discount|round
  line N.I|qnt|debit|credit|price|discount|increment|tax rate|tax|cur total|total|bill discount
  (amounts signed as stored: an outgoing line's negative, its share of the
  bill's discount as the discount was typed)
  tax N.I.T|rate|value
  vou N|account|cur debit - cur credit|debit - credit       (summed by account)
  whr element|warehouse|debit|credit
  vat N|bill|voucher|e-invoice                               (two decimals)
  einv N|total|tax|tax amount|payable amount|total with tax|payable rounding|QR total
  (an e-invoiced bill's stored e-invoice row, which states its document's
  amount payable and VAT, then those of the document's XML and its QR's
  tag 4, two decimals; the amount payable is what the books say is due, the
  bill's total less its own discount, and the payable rounding amount its
  difference from the document's rounded total with VAT)
  note K.I|total|tax                 (a note's share of sold line I and the VAT it holds)
  nvou K|account|cur debit - cur credit                      (the note's voucher)

A return is a bill of the incoming direction whose lines are the returned
quantities at the sold lines' prices, discount rates and taxes. A note
({"type": "note", "of": the sold bill's place from 1, "value", "sign": 1
for a debit note, -1 for a credit one}) numbers apart from the bills: its
value is spread over the sold bill's lines by their totals to the bill's
total (each share rounded once, ties to even, the last line taking what is
left) and each share holds its VAT: share - share x 100 / (100 + rates).

Rules, as the system states them:
- A double a user typed stands for its shortest decimal text; a price typed
  with its taxes is the line's total: quantity x price less the discount,
  the taxes taken out of it (total x rate / (100 + rates)), the pre-tax
  amount what is left; the price stored is the nearest double of
  price x 100 / (100 + rates), the line's discount what takes quantity x
  that price to the pre-tax amount.
- Every product of money is rounded once to four decimals, ties to even:
  pre-total = qnt x price, discount and increment = pre-total x rate / 100,
  each tax = taxable x rate / 100 (the last tax of a line takes what is left
  of the rounded total), base = amount x rate of exchange.
- A bill's own discount is spread over the lines' taxable amounts (the last
  line takes what is left) and lowers what each line is taxed on.
- Tax rounding of e-invoiced bills: a line's tax to two decimals, halves away
  from zero; the pre-tax that gives it becomes a discount or increment rate,
  worked as the grid works it, in doubles, up to eight turns.
- E-invoice amounts: two decimals, halves to even; a line's tax is its
  rounded net x rate; an allowance's tax its rounded amount x rate.
"""

import json
import sys
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP, getcontext

getcontext().prec = 80
FOUR = Decimal("0.0001")
TWO = Decimal("0.01")


def r4(value):
    return Decimal(value).quantize(FOUR, rounding=ROUND_HALF_EVEN)


def r2away(value):
    return value.quantize(TWO, rounding=ROUND_HALF_UP)


def r2even(value):
    return value.quantize(TWO, rounding=ROUND_HALF_EVEN)


def typed(text):
    """The decimal a typed double stands for."""
    return Decimal(repr(float(text))) if text not in (None, "") else Decimal(0)


def of_double(value):
    return Decimal(repr(float(value)))


def text4(value):
    value = r4(value)
    return str(value if value != 0 else Decimal("0.0000"))


def stored_double4(value):
    """A double column as psql rounds it to four decimals: its fifteen
    significant digits, halves away from zero."""
    return str(Decimal("%.15g" % float(value)).quantize(FOUR, rounding=ROUND_HALF_UP))


def percent(amount, rate):
    return r4(amount * rate / 100)


def taxes_of(base, rates):
    """Each tax's part of base, the last one taking what is left of the total."""
    total = percent(base, sum(rate for _, rate in rates))
    parts = []
    rest = total
    for i, (tax, rate) in enumerate(rates):
        part = rest if i == len(rates) - 1 else percent(base, rate)
        rest -= part
        parts.append((tax, rate, part))
    return total, parts


def included(amount, rate, rates):
    """The tax of rate percent in an amount with taxes of rates percent in all."""
    return r4(amount * rate / (100 + rates))


def included_taxes_of(total, rates, round_tax):
    """Each tax taken out of a total, the last one taking what is left of their sum."""
    sum_rates = sum(rate for _, rate in rates)
    tax = included(total, sum_rates, sum_rates)
    if round_tax:
        tax = r2away(tax)
    parts = []
    rest = tax
    for i, (t, rate) in enumerate(rates):
        part = rest if i == len(rates) - 1 else included(total, rate, sum_rates)
        rest -= part
        parts.append((t, rate, part))
    return tax, parts


def tax_price_line(line, bill, rates, sum_rates):
    """A line whose price has its taxes in it: its total is the quantity times
    that price less the discount; the taxes are taken out of the total."""
    gross = typed(line["price"])
    qnt = Decimal(line["qnt"])
    discount_rate = typed(line.get("discountRate"))
    gross_pre_total = r4(qnt * gross)
    total = gross_pre_total - percent(gross_pre_total, discount_rate)
    tax, parts = included_taxes_of(total, rates, bill.get("roundTax"))
    pre_tax = total - tax
    price = of_double(float(gross * 100 / (100 + sum_rates)))
    pre_total = r4(qnt * price)
    discount, increment = pre_total - pre_tax, Decimal(0)
    if discount < 0:
        discount, increment = Decimal(0), -discount
    return {
        "qnt": qnt, "size": Decimal(line.get("size", "1")), "price": price, "pre_total": pre_total,
        "discount": discount, "increment": increment, "pre_tax": pre_tax, "tax": tax, "parts": parts,
        "rates": rates, "sum_rates": sum_rates, "material": line["material"],
        "account": line.get("account"),
    }


def line_amounts(line, bill):
    rates = [(t, Decimal(r)) for t, r in line["taxes"]]
    sum_rates = sum(r for _, r in rates)
    if bill.get("taxPrice") and sum_rates != 0:
        return tax_price_line(line, bill, rates, sum_rates)
    price = typed(line["price"])
    qnt = Decimal(line["qnt"])
    discount_rate = typed(line.get("discountRate"))
    increment_rate = Decimal(0)
    pre_total = r4(qnt * price)

    def work():
        discount = percent(pre_total, discount_rate)
        increment = percent(pre_total, increment_rate)
        pre_tax = pre_total - discount + increment
        tax, parts = taxes_of(pre_tax, rates) if rates else (Decimal(0), [])
        return discount, increment, pre_tax, tax, parts

    discount, increment, pre_tax, tax, parts = work()
    if bill.get("roundTax") and rates:
        for _ in range(8):
            rounded = r2away(tax)
            if rounded == tax or sum_rates == 0:
                break
            target = r4(rounded * 100 / sum_rates)
            # The pre-tax branch, in doubles as the grid's cells hold them.
            total_d, target_d = float(pre_total), float(target)
            if total_d == 0:
                discount_rate = increment_rate = Decimal(0)
            elif target_d < total_d:
                increment_rate = Decimal(0)
                discount_rate = of_double((total_d - target_d) * 100 / total_d)
            else:
                increment_rate = of_double((target_d - total_d) * 100 / total_d)
                discount_rate = Decimal(0)
            discount, increment, pre_tax, tax, parts = work()
    return {
        "qnt": qnt, "size": Decimal(line.get("size", "1")), "price": price, "pre_total": pre_total,
        "discount": discount, "increment": increment, "pre_tax": pre_tax, "tax": tax, "parts": parts,
        "rates": rates, "sum_rates": sum_rates, "material": line["material"],
        "account": line.get("account"),
    }


def spread(values, amount):
    """amount over values in proportion, the last value that is not 0 taking the rest."""
    total = sum(values)
    shares = [Decimal(0)] * len(values)
    if total == 0 or amount == 0:
        return shares
    last = max(i for i, v in enumerate(values) if v != 0)
    rest = amount
    for i, value in enumerate(values):
        if value == 0:
            continue
        if i == last:
            shares[i] = rest
            break
        shares[i] = r4(amount * value / total)
        rest -= shares[i]
    return shares


def main():
    entries = json.load(sys.stdin)
    bills = [entry for entry in entries if entry.get("type") != "note"]
    out = []
    stock = {}
    computed = {}
    for n, bill in enumerate(bills, start=1):
        direction = bill["direction"]
        equ = of_double(bill.get("equ", "1"))
        lines = [line_amounts(line, bill) for line in bill["lines"]]
        discount = Decimal(bill.get("discount", "0"))
        shares = spread([l["pre_tax"] for l in lines], discount)
        for l, share in zip(lines, shares):
            l["share"] = share
            if share != 0 and l["rates"]:
                l["tax"], l["parts"] = taxes_of(l["pre_tax"] - share, l["rates"])
            l["total"] = l["pre_tax"] + l["tax"]
        sign = Decimal(direction if direction != 0 else 1)
        total = sum(l["total"] for l in lines)
        computed[n] = (lines, total)
        cur_debit = total if direction == 1 else Decimal(0)
        cur_credit = total if direction == -1 else Decimal(0)
        net = cur_debit - cur_credit
        round_text = bill.get("roundText", "")
        bil_round = Decimal(0)
        rounded_total = total
        if round_text:
            step = Decimal(round_text)
            units = (abs(net) / step).quantize(Decimal(1), rounding=ROUND_HALF_UP)
            rounded = (units * step).copy_sign(net) if net != 0 else Decimal(0)
            bil_round = net - rounded
            rounded_total = abs(rounded)
        stored_discount = discount * (-1 if direction == -1 else 1)
        out.append("bill %d|%s|%s|%s|%s|%s|%s" % (n, text4(cur_debit), text4(cur_credit), text4(r4(cur_debit * equ)),
                                                 text4(r4(cur_credit * equ)), text4(stored_discount), text4(bil_round)))
        for i, l in enumerate(lines):
            base = r4(l["qnt"] * l["size"])
            out.append("line %d.%d|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s" % (
                n, i, text4(l["qnt"] * sign), text4(base if direction == 1 else 0), text4(base if direction == -1 else 0),
                stored_double4(l["price"]), text4(l["discount"] * sign), text4(l["increment"] * sign), text4(l["sum_rates"]),
                text4(l["tax"] * sign), text4(l["total"] * sign), text4(r4(l["total"] * equ) * sign),
                text4(l["share"])))
            for tax, rate, value in l["parts"]:
                out.append("tax %d.%d.%d|%s|%s" % (n, i, tax, text4(rate), text4(value * sign)))
            key = (l["material"], bill.get("warehouse", 101))
            debit, credit = stock.get(key, (Decimal(0), Decimal(0)))
            stock[key] = (debit + (base if direction == 1 else 0), credit + (base if direction == -1 else 0))
        # The voucher: the party against the lines' accounts, the taxes and the discount.
        party = bill["account"]
        accounts = {}

        def post(account, value):
            accounts[account] = accounts.get(account, Decimal(0)) + value

        taxes = sum(abs(l["tax"]) for l in lines)
        pre_taxes = sum(l["pre_tax"] for l in lines)
        post(party, -sign * pre_taxes)
        for l in lines:
            post(l["account"], sign * l["pre_tax"])
        round_value = rounded_total - total
        if round_value != 0:
            post(party, round_value * -sign)
            post(bill["accRound"], -round_value * -sign)
        if taxes != 0:
            post(party, -sign * taxes)
            by_tax = {}
            for l in lines:
                for tax, _, value in l["parts"]:
                    by_tax[tax] = by_tax.get(tax, Decimal(0)) + value
            for tax, value in by_tax.items():
                post(bill["taxAccounts"][str(tax)], sign * value)
        if discount != 0:
            post(party, sign * discount)
            post(bill["accDiscount"], -sign * discount)
        for account in sorted(accounts):
            if accounts[account] != 0:
                out.append("vou %d|%s|%s|%s" % (n, account, text4(accounts[account]), text4(r4(accounts[account] * equ))))
        # The VAT the bill, its voucher and its e-invoice state, to two decimals.
        e_tax = Decimal(0)
        allowances = {}
        for l in lines:
            rate = l["sum_rates"]
            e_tax += r4(r2even(l["pre_tax"]) * rate / 100)
            allowances[rate] = allowances.get(rate, Decimal(0)) + l["share"]
        for rate, amount in allowances.items():
            e_tax -= r4(r2even(amount) * rate / 100)
        out.append("vat %d|%s|%s|%s" % (n, r2even(taxes), r2even(taxes), r2even(e_tax)))
        if bill.get("einvoiced"):
            line_extension = sum(r2even(l["pre_tax"]) for l in lines)
            exclusive = line_extension - sum(r2even(amount) for amount in allowances.values())
            inclusive = exclusive + r2even(e_tax)
            # What the books say the customer owes, to two decimals: the
            # amount payable; its difference from the rounded total with VAT
            # the payable rounding amount.
            payable = r2even(rounded_total - discount)
            out.append("einv %d|%s|%s|%s|%s|%s|%s|%s" % (n, text4(payable), text4(r2even(e_tax)), r2even(e_tax), payable,
                                                       inclusive, payable - inclusive, payable))
    notes = [entry for entry in entries if entry.get("type") == "note"]
    for k, note in enumerate(notes, start=1):
        lines, total = computed[note["of"]]
        shares = [Decimal(0)] * len(lines)
        value = Decimal(note["value"])
        rest = value
        last = max(i for i, l in enumerate(lines) if l["total"] != 0)
        for i, l in enumerate(lines):
            if l["total"] == 0:
                continue
            shares[i] = rest if i == last else r4(abs(l["total"]) * value / total)
            rest -= shares[i]
        sign = Decimal(note["sign"])
        accounts = {}
        for i, (l, share) in enumerate(zip(lines, shares)):
            if l["total"] == 0:
                continue
            tax = abs(share - r4(share * 100 / (100 + l["sum_rates"]))) if l["sum_rates"] != 0 else Decimal(0)
            out.append("note %d.%d|%s|%s" % (k, i, text4(share), text4(tax)))
            for account, amount in ((note["account"], sign * share), (note["accMaterial"], -sign * (share - tax)),
                                    (note["taxAccount"], -sign * tax)):
                accounts[account] = accounts.get(account, Decimal(0)) + amount
        for account in sorted(accounts):
            if accounts[account] != 0:
                out.append("nvou %d|%s|%s" % (k, account, text4(accounts[account])))
    for (element, warehouse), (debit, credit) in sorted(stock.items()):
        out.append("whr %d|%d|%s|%s" % (element, warehouse, text4(debit), text4(credit)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
