// The chart's own pictures (part of the unit Dentures): the drawing of both
// jaws behind the chart and the twelve treatment icons, drawn here once per
// process, so that the chart shows its teeth and marks where the program
// ships no picture or icons of its own.

#include "modules/medical/dentures/DenturesChart.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <array>
#include <string>

namespace {

// The kinds of tooth the drawing tells apart, by the FDI number's last digit.
enum TToothShape { tshIncisor, tshCanine, tshPremolar, tshMolar };

TToothShape ShapeOf(Integer vDigit) {
    if (vDigit <= 2) return tshIncisor;
    if (vDigit == 3) return tshCanine;
    if (vDigit <= 5) return tshPremolar;
    return tshMolar;
}

const QColor cCrownFill(255, 252, 240);
const QColor cRootFill(240, 228, 198);
const QColor cToothLine(128, 112, 92);
const QColor cGumFill(246, 206, 206);
const QColor cGumLine(222, 160, 160);
const QColor cNumberText(72, 72, 72);
const QColor cRuleLine(200, 200, 200);

// The lengths of the drawing in one cell: the neck (where the crown meets
// the gum) at y 0, the crown towards +y (the bite), the roots towards -y.
constexpr double cCrownLength = 36;
constexpr double cRootLength = 40;

// The crown of a tooth in the neck's coordinates, its biting edge at +y.
QPainterPath CrownPath(TToothShape vShape, bool vUpper, Integer vDigit) {
    double width = 24;
    switch (vShape) {
    case tshIncisor:
        width = vDigit == 1 && vUpper ? 26 : 22;
        break;
    case tshCanine:
        width = 25;
        break;
    case tshPremolar:
        width = 28;
        break;
    case tshMolar:
        width = vDigit == 8 ? 32 : 36;
        break;
    }
    const double half = width / 2, neck = half - 3, edge = cCrownLength;
    QPainterPath path;
    path.moveTo(-neck, 0);
    path.cubicTo(-half - 1, edge * 0.35, -half, edge * 0.7, -half + 2, edge - 3);
    switch (vShape) {
    case tshIncisor:
        path.quadTo(-half + 3, edge, -half + 6, edge);
        path.lineTo(half - 6, edge);
        path.quadTo(half - 3, edge, half - 2, edge - 3);
        break;
    case tshCanine:
        path.quadTo(-half / 2, edge - 2, 0, edge + 3);
        path.quadTo(half / 2, edge - 2, half - 2, edge - 3);
        break;
    case tshPremolar:
        path.quadTo(-half / 2, edge + 3, 0, edge - 2);
        path.quadTo(half / 2, edge + 3, half - 2, edge - 3);
        break;
    case tshMolar:
        path.quadTo(-half * 0.6, edge + 3, -half / 4, edge - 1);
        path.quadTo(0, edge - 4, half / 4, edge - 1);
        path.quadTo(half * 0.6, edge + 3, half - 2, edge - 3);
        break;
    }
    path.cubicTo(half, edge * 0.7, half + 1, edge * 0.35, neck, 0);
    path.closeSubpath();
    return path;
}

// One tapering root from the neck between vLeft and vRight to its apex.
QPainterPath RootPath(double vLeft, double vRight, double vApexX, double vLength) {
    QPainterPath path;
    path.moveTo(vLeft, 2);
    path.cubicTo(vLeft, -vLength * 0.5, vApexX - 2.5, -vLength * 0.9, vApexX, -vLength);
    path.cubicTo(vApexX + 2.5, -vLength * 0.9, vRight, -vLength * 0.5, vRight, 2);
    path.closeSubpath();
    return path;
}

// The roots of a tooth: molars two (the upper a third between them), an
// upper first premolar two, every other tooth one; a canine's is the longest.
QPainterPath RootsPath(TToothShape vShape, bool vUpper, Integer vDigit) {
    QPainterPath path;
    switch (vShape) {
    case tshIncisor:
        path.addPath(RootPath(-7, 7, 0, cRootLength - 6));
        break;
    case tshCanine:
        path.addPath(RootPath(-8, 8, 0, cRootLength));
        break;
    case tshPremolar:
        if (vUpper && vDigit == 4) {
            path.addPath(RootPath(-9, -1, -5, cRootLength - 6));
            path.addPath(RootPath(1, 9, 5, cRootLength - 6));
        } else {
            path.addPath(RootPath(-8, 8, 0, cRootLength - 4));
        }
        break;
    case tshMolar:
        path.addPath(RootPath(-14, -4, -11, cRootLength - 8));
        path.addPath(RootPath(4, 14, 11, cRootLength - 8));
        if (vUpper) path.addPath(RootPath(-4, 4, 0, cRootLength - 4));
        break;
    }
    return path.simplified();
}

// The FDI number of a position: the upper jaw 18 .. 11, 21 .. 28, the lower 48 .. 41, 31 .. 38.
Integer FdiNumber(TToothIndex vIndex) {
    const Integer column = (vIndex - 1) % 16;
    const bool upper = vIndex <= 16;
    const Integer quadrant = upper ? (column < 8 ? 1 : 2) : (column < 8 ? 4 : 3);
    const Integer digit = column < 8 ? 8 - column : column - 7;
    return quadrant * 10 + digit;
}

QImage DrawTeeth() {
    constexpr Integer width = TCustomDentures::DentureWidth, height = TCustomDentures::DentureHeight;
    constexpr Integer cell = TCustomDentures::CellWidth, row = TCustomDentures::CellHeight;
    // The icons' places (six of 17 pixels) stay clear: the top of an upper
    // cell, the bottom of a lower one; the teeth meet at the bite between.
    constexpr Integer icons = 102;
    constexpr double upperNeck = icons + 16 + cRootLength + 2;
    constexpr double lowerNeck = height - icons - 16 - cRootLength - 2;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The gums over the roots' necks, one band a jaw.
    painter.setPen(QPen(cGumLine, 1));
    painter.setBrush(cGumFill);
    painter.drawRoundedRect(QRectF(2, upperNeck - 22, width - 4, 26), 10, 10);
    painter.drawRoundedRect(QRectF(2, lowerNeck - 4, width - 4, 26), 10, 10);
    // The bite and the middle of the mouth.
    painter.setPen(QPen(cRuleLine, 1, Qt::DashLine));
    painter.drawLine(QPointF(width / 2.0, icons + 2), QPointF(width / 2.0, height - icons - 2));
    painter.drawLine(QPointF(4, row), QPointF(width - 4, row));
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    for (TToothIndex index = 1; index <= TTeeth::Count; ++index) {
        const bool upper = index <= 16;
        const Integer number = FdiNumber(index);
        const Integer digit = number % 10;
        const TToothShape shape = ShapeOf(digit);
        const double centre = ((index - 1) % 16) * cell + cell / 2.0;
        painter.save();
        painter.translate(centre, upper ? upperNeck : lowerNeck);
        // The upper teeth bite downwards, the lower ones upwards.
        if (!upper) painter.scale(1, -1);
        painter.setPen(QPen(cToothLine, 1.2));
        painter.setBrush(cRootFill);
        painter.drawPath(RootsPath(shape, upper, digit));
        painter.setBrush(cCrownFill);
        painter.drawPath(CrownPath(shape, upper, digit));
        painter.restore();
        const double numberTop = upper ? icons + 1 : height - icons - 15;
        painter.setPen(cNumberText);
        painter.drawText(QRectF(centre - cell / 2.0, numberTop, cell, 14), Qt::AlignCenter,
                         QString::number(number));
    }
    painter.end();
    return image;
}

// Pure red marks the part of an icon a treatment's colour paints; the dark
// lines stay as they are and show only when the icon is drawn as it is.
const QColor cIconRed(255, 0, 0);
const QColor cIconLine(64, 64, 64);

QImage DrawIcon(TdntTreatmentClass vClass) {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    // No smoothing: every red pixel stays pure red.
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto red = [&p] {
        p.setPen(Qt::NoPen);
        p.setBrush(cIconRed);
    };
    const auto line = [&p](Integer vWidth = 1) {
        p.setPen(QPen(cIconLine, vWidth));
        p.setBrush(Qt::NoBrush);
    };
    switch (vClass) {
    case dtcCrown: // a cap over a tooth's stump
        red();
        p.drawPolygon(QPolygon({{2, 12}, {2, 5}, {5, 2}, {8, 4}, {11, 2}, {14, 5}, {14, 12}}));
        line();
        p.drawLine(2, 13, 14, 13);
        break;
    case dtcBridge: // two crowns held by a bar
        red();
        p.drawRect(1, 3, 4, 10);
        p.drawRect(11, 3, 4, 10);
        p.drawRect(5, 6, 6, 4);
        line();
        p.drawLine(0, 14, 15, 14);
        break;
    case dtcOdontectomy: // taken out
        p.setPen(QPen(cIconRed, 3));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case dtcProsthetic: // a denture's arch
        red();
        p.drawRect(1, 3, 3, 11);
        p.drawRect(12, 3, 3, 11);
        p.drawRect(1, 3, 14, 3);
        line();
        p.drawLine(5, 7, 5, 10);
        p.drawLine(8, 7, 8, 10);
        p.drawLine(11, 7, 11, 10);
        break;
    case dtcRoot: // the canal through the roots
        line();
        p.drawPolygon(QPolygon({{3, 1}, {12, 1}, {12, 7}, {10, 14}, {8, 8}, {6, 14}, {3, 7}}));
        red();
        p.drawRect(7, 3, 2, 6);
        break;
    case dtcInlay: // a filling in the crown
        line();
        p.drawRect(1, 1, 13, 13);
        red();
        p.drawRect(4, 4, 8, 8);
        break;
    case dtcGingiva: // the gum's edge
        red();
        p.drawPolygon(QPolygon({{0, 6}, {3, 3}, {5, 6}, {8, 3}, {10, 6}, {13, 3}, {15, 6}, {15, 12}, {0, 12}}));
        line();
        p.drawLine(0, 14, 15, 14);
        break;
    case dtcPeak: // the root's apex
        line();
        p.drawLine(5, 0, 7, 9);
        p.drawLine(10, 0, 8, 9);
        red();
        p.drawEllipse(4, 9, 8, 6);
        break;
    case dtcOrthodontic: // a bracket on its wire
        line(2);
        p.drawLine(0, 8, 15, 8);
        red();
        p.drawRect(4, 4, 8, 8);
        break;
    case dtcPegs: // a post with its thread
        red();
        p.drawRect(5, 1, 6, 14);
        line();
        for (Integer y = 3; y < 15; y += 3)
            p.drawLine(4, y, 11, y - 1);
        break;
    case dtcCardi: // decay in the crown
        line();
        p.drawEllipse(1, 1, 13, 13);
        red();
        p.drawEllipse(4, 4, 5, 5);
        p.drawRect(9, 8, 3, 3);
        break;
    case dtcOther: // anything else
        red();
        p.drawRect(6, 2, 4, 12);
        p.drawRect(2, 6, 12, 4);
        break;
    }
    p.end();
    return icon;
}

} // namespace

const QImage& Dentures::TeethPicture() {
    static const QImage picture = DrawTeeth();
    return picture;
}

const QImage& Dentures::TreatmentIcon(TdntTreatmentClass vClass) {
    static const std::array<QImage, dntTreatmentClassCount> icons = [] {
        std::array<QImage, dntTreatmentClassCount> made;
        for (Integer i = 0; i < dntTreatmentClassCount; ++i)
            made[static_cast<size_t>(i)] = DrawIcon(static_cast<TdntTreatmentClass>(i));
        return made;
    }();
    return icons.at(static_cast<size_t>(vClass));
}
