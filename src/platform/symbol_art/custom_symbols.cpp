// The custom-symbol pictograms, drawn on a 32 x 32 white square with a few strokes each: a
// vehicle, a building, a sign or an object after the name's first letters (ambu: ambulance,
// Chur: church, Yiel: yield ...), the numbered variants of one subject differing in colour or
// detail.
#include "platform/symbol_art/custom_symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <functional>


#include "platform/text.h"

namespace platform::symbol_art {
namespace {

// Every pictogram in the table draws only with these shared colours, so the numbered variants of
// one subject differ just in which of them they pass to the same helper.
const QColor kInk(0x20, 0x20, 0x20);
const QColor kRed(0xD0, 0x18, 0x18);
const QColor kBlue(0x18, 0x48, 0xC0);
const QColor kGreen(0x18, 0x90, 0x30);
const QColor kYellow(0xF0, 0xC8, 0x10);
const QColor kOrange(0xF0, 0x80, 0x10);
const QColor kBrown(0x90, 0x58, 0x20);
const QColor kGrey(0x90, 0x90, 0x90);
const QColor kSky(0x90, 0xC8, 0xF0);
const QColor kPurple(0x80, 0x30, 0xA0);
const QColor kWhite(Qt::white);

// The painter of one pictogram with the strokes they share.
struct Pad {
  // Borrowed, not owned: drawCustomSymbol builds one Pad on the stack around its painter for a
  // single draw call. Glob1 reaches through it to the painter for an ellipse the helpers cannot
  // draw.
  QPainter& p;

  // fill, rect, disc and poly fill without using the pen. frame, ring, line and outlinePoly set
  // the pen, and all but line clear the brush. That state stays on the painter, so a direct
  // painter call relies on whatever the last helper left.
  void fill(const QPainterPath& path, const QColor& c) { p.fillPath(path, c); }
  void rect(double x, double y, double w, double h, const QColor& c) {
    p.fillRect(QRectF(x, y, w, h), c);
  }
  // The pen is centred on the rectangle's edge, so a width of 1.5 reaches about 0.75 outside the
  // given box.
  void frame(double x, double y, double w, double h, const QColor& c, double width = 1.5) {
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(x, y, w, h));
  }
  void disc(double x, double y, double r, const QColor& c) {
    // Filling a path rather than calling drawEllipse keeps any pen left by an earlier stroke from
    // outlining the disc.
    QPainterPath path;
    path.addEllipse(QPointF(x, y), r, r);
    p.fillPath(path, c);
  }
  void ring(double x, double y, double r, const QColor& c, double width = 2) {
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(x, y), r, r);
  }
  void line(double x1, double y1, double x2, double y2, const QColor& c, double width = 2) {
    // Round caps carry each end half the width past its point. Rail1 lays red bars of width 4 over
    // white ones of width 6 on the same ends, leaving a white edge of 1 all round.
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  }
  // The first point starts the path, each later one adds an edge, and the path is closed back to
  // the start. Fewer than three points enclose no area, so nothing is filled.
  void poly(std::initializer_list<QPointF> points, const QColor& c) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& q : points) {
      first ? path.moveTo(q) : path.lineTo(q);
      first = false;
    }
    path.closeSubpath();
    p.fillPath(path, c);
  }
  void outlinePoly(std::initializer_list<QPointF> points, const QColor& c, double width) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& q : points) {
      first ? path.moveTo(q) : path.lineTo(q);
      first = false;
    }
    path.closeSubpath();
    // Miter joins keep the corners of triangles such as Caut1 and Yiel2 sharp instead of rounded.
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  // A red cross (the first-aid sign).
  void redCross(double x, double y, double s) {
    // Two bars of s by s/3 crossing at (x, y). For s = 9 at (10, 15): the horizontal bar covers x
    // 5.5..14.5, y 13.5..16.5, and the vertical bar covers x 8.5..11.5, y 10.5..19.5.
    rect(x - s / 2, y - s / 6, s, s / 3, kRed);
    rect(x - s / 6, y - s / 2, s / 3, s, kRed);
  }
  // A car seen from the side, in `body` colour.
  void car(const QColor& body, double y = 14) {
    // y is the window line: the body runs from y - 3 to y + 8 and the wheels are centred at y + 9.
    // poli and taxi pass 15 to move the car down one unit, so their roof items at y 7..11 sit just
    // above the roof at 12.
    poly({{3, y + 8}, {3, y + 3}, {8, y + 2}, {11, y - 3}, {21, y - 3}, {24, y + 2}, {29, y + 3},
          {29, y + 8}},
         body);
    rect(12, y - 1.5, 4, 3, kSky);
    rect(17, y - 1.5, 4, 3, kSky);
    disc(9, y + 9, 2.6, kInk);
    disc(23, y + 9, 2.6, kInk);
  }
  // A van or lorry: a box with a cab.
  void lorry(const QColor& box, const QColor& cab, bool longBox) {
    // A long box ends at 21 instead of 18 and gets a third wheel at x 13. The cab starts one unit
    // after the box, so a strip of background separates them. With a short box the box spans x
    // 2..18, the cab 19..30 and its window 21..25.
    const double boxEnd = longBox ? 21 : 18;
    rect(2, 8, boxEnd - 2, 14, box);
    poly({{boxEnd + 1, 12}, {27, 12}, {30, 17}, {30, 22}, {boxEnd + 1, 22}}, cab);
    rect(boxEnd + 3, 13.5, 4, 3, kSky);
    disc(7, 24, 2.8, kInk);
    disc(25, 24, 2.8, kInk);
    if (longBox) disc(13, 24, 2.8, kInk);
  }
  // A house front with a roof.
  void house(const QColor& wall, const QColor& roof, int windows) {
    // The door is always drawn. windows adds the left window at 1 and the right one at 2 or more,
    // so 0 leaves a blank wall.
    poly({{16, 3}, {30, 15}, {2, 15}}, roof);
    rect(5, 15, 22, 14, wall);
    rect(14, 21, 4, 8, kBrown);
    if (windows >= 1) rect(7, 18, 4, 4, kSky);
    if (windows >= 2) rect(21, 18, 4, 4, kSky);
  }
  // A round sign on a post.
  void postSign(const QColor& face) {
    rect(15, 20, 2, 11, kGrey);
    disc(16, 12, 10, face);
  }
  // A pushpin with a round head.
  void pin(const QColor& head) {
    // The needle is drawn first so the head covers its upper end. The small white disc up and to
    // the left of the head's centre is its highlight.
    line(12, 20, 5, 29, kGrey, 2);
    disc(19, 12, 8.5, head);
    disc(16.5, 9.5, 2.5, kWhite);
  }
};

using Draw = std::function<void(Pad&)>;

// A function-local static, built once on first use. Each name is the key drawCustomSymbol matches
// without regard to case, and the listing order is the order customSymbolNames reports.
const std::vector<std::pair<std::string, Draw>>& pictograms() {
  static const std::vector<std::pair<std::string, Draw>> table = {
      {"ambu1-32.bmp",
       [](Pad& d) {
         // A white box and cab on the white background would not show, so one frame over both (x
         // 2..30, y 8..22) outlines the vehicle.
         d.lorry(kWhite, kWhite, false);
         d.frame(2, 8, 28, 14, kInk, 1);
         d.redCross(10, 15, 9);
       }},
      {"car1-32.bmp", [](Pad& d) { d.car(kBlue); }},
      {"fire1-32.bmp",
       [](Pad& d) {
         // Five curves from the tip at (16, 2) round the right side, the base and the left side,
         // then back up through an inner notch at (16, 16).
         QPainterPath flame;
         flame.moveTo(16, 2);
         flame.cubicTo(26, 12, 28, 20, 24, 26);
         flame.cubicTo(20, 31, 12, 31, 8, 26);
         flame.cubicTo(4, 20, 8, 12, 12, 9);
         flame.cubicTo(12, 14, 14, 16, 16, 16);
         flame.cubicTo(18, 12, 18, 7, 16, 2);
         d.fill(flame, kOrange);
         d.disc(16, 24, 4, kYellow);
       }},
      {"poli1-32.bmp",
       [](Pad& d) {
         d.car(kInk, 15);
         d.rect(12, 16, 10, 3, kWhite);
         d.rect(13, 8, 3, 3, kBlue);
         d.rect(17, 8, 3, 3, kRed);
       }},
      {"taxi1-32.bmp",
       [](Pad& d) {
         d.car(kYellow, 15);
         d.rect(13, 7, 7, 4, kInk);
         d.rect(14, 8, 5, 2, kYellow);
       }},
      {"truc1-32.bmp", [](Pad& d) { d.lorry(kGrey, kRed, false); }},
      {"truc2-32.bmp", [](Pad& d) { d.lorry(kGreen, kBlue, true); }},
      {"bank1-32.bmp",
       [](Pad& d) {
         // Four columns 3 wide, 6.5 apart, at x 5, 11.5, 18 and 24.5, between the pediment and the
         // base.
         d.poly({{16, 2}, {30, 10}, {2, 10}}, kInk);
         for (int k = 0; k < 4; ++k) d.rect(5 + k * 6.5, 12, 3, 13, kGrey);
         d.rect(2, 26, 28, 4, kInk);
       }},
      {"Bank2-32.bmp",
       [](Pad& d) {
         d.rect(3, 8, 26, 18, kGreen);
         d.ring(16, 17, 6, kWhite, 2);
         d.line(16, 10, 16, 24, kWhite, 1.5);
       }},
      {"Chur1-32.bmp",
       [](Pad& d) {
         // The wall is white like the background, so the frame redraws its outline on the exact
         // wall rectangle the house helper uses. The two ink bars above the roof form the cross.
         d.house(kWhite, kBrown, 1);
         d.frame(5, 15, 22, 14, kInk, 1);
         d.rect(15, 0, 2, 8, kInk);
         d.rect(12.5, 2, 7, 2, kInk);
       }},
      {"Farm1-32.bmp",
       [](Pad& d) {
         d.poly({{2, 14}, {8, 6}, {24, 6}, {30, 14}}, kBrown);
         d.rect(3, 14, 26, 15, kRed);
         d.rect(11, 18, 10, 11, kWhite);
         d.line(11, 18, 21, 29, kRed, 1.5);
         d.line(21, 18, 11, 29, kRed, 1.5);
       }},
      {"Hous1-32.bmp", [](Pad& d) { d.house(kYellow, kRed, 2); }},
      {"Hous2-32.bmp", [](Pad& d) { d.house(kSky, kBlue, 1); }},
      {"Hous3-32.bmp",
       [](Pad& d) {
         d.house(kWhite, kGreen, 2);
         d.frame(5, 15, 22, 14, kInk, 1);
         // Drawn after the house so the chimney lies over the roof.
         d.rect(22, 5, 3, 6, kInk);
       }},
      {"Lite1-32.bmp",
       [](Pad& d) {
         // The same outline is filled and then stroked, so the ink edge lies on top of the white
         // body. The bands narrow upward to follow the taper.
         d.poly({{12, 8}, {20, 8}, {23, 30}, {9, 30}}, kWhite);
         d.outlinePoly({{12, 8}, {20, 8}, {23, 30}, {9, 30}}, kInk, 1);
         d.rect(10.5, 14, 11, 3, kRed);
         d.rect(9.8, 22, 12.5, 3, kRed);
         d.rect(12, 3, 8, 5, kYellow);
         d.poly({{11, 3}, {16, 0}, {21, 3}}, kRed);
       }},
      {"Lite2-32.bmp",
       [](Pad& d) {
         d.poly({{13, 9}, {19, 9}, {21, 27}, {11, 27}}, kRed);
         d.rect(13, 4, 6, 5, kYellow);
         d.poly({{19, 5}, {31, 1}, {31, 11}}, kYellow);
         d.poly({{13, 5}, {1, 1}, {1, 11}}, kYellow);
         d.rect(6, 27, 20, 4, kGrey);
       }},
      {"Mosq1-32.bmp",
       [](Pad& d) {
         d.rect(6, 18, 20, 12, kWhite);
         d.frame(6, 18, 20, 12, kInk, 1);
         // The dome is a circle with everything from y 18 down cut away, leaving its upper half on
         // the wall's top edge.
         QPainterPath dome;
         dome.addEllipse(QPointF(16, 18), 8, 8);
         QPainterPath cut;
         cut.addRect(0, 18, 32, 14);
         d.fill(dome.subtracted(cut), kGreen);
         d.rect(26, 8, 3, 22, kGreen);
         // A disc minus a slightly offset smaller disc leaves the crescent.
         QPainterPath moon, bite;
         moon.addEllipse(QPointF(16, 5), 3.5, 3.5);
         bite.addEllipse(QPointF(17.5, 4), 3, 3);
         d.fill(moon.subtracted(bite), kYellow);
       }},
      {"Syna1-32.bmp",
       [](Pad& d) {
         d.outlinePoly({{16, 3}, {27, 22}, {5, 22}}, kBlue, 2.2);
         d.outlinePoly({{16, 29}, {5, 10}, {27, 10}}, kBlue, 2.2);
       }},
      {"Towe1-32.bmp",
       [](Pad& d) {
         d.line(16, 2, 7, 30, kInk, 2);
         d.line(16, 2, 25, 30, kInk, 2);
         d.line(10, 20, 22, 20, kInk, 1.5);
         d.line(12, 12, 20, 12, kInk, 1.5);
         d.line(10, 20, 20, 12, kInk, 1);
         d.disc(16, 3, 2.5, kRed);
       }},
      {"Towe2-32.bmp",
       [](Pad& d) {
         d.rect(10, 8, 12, 22, kGrey);
         d.poly({{9, 8}, {16, 1}, {23, 8}}, kRed);
         d.rect(14, 12, 4, 5, kSky);
         d.rect(14, 20, 4, 5, kSky);
       }},
      {"badg1-32.bmp",
       [](Pad& d) {
         QPainterPath star;
         for (int k = 0; k < 10; ++k) {
           // Ten points every 36°, alternating radius 14 and 6, starting at −π/2, which points up
           // because y grows downward. k = 0 gives the top tip (16, 3). k = 1 gives an inner point
           // 6 away at −54°.
           const double a = -M_PI / 2 + k * M_PI / 5;
           const double r = k % 2 ? 6.0 : 14.0;
           const QPointF q(16 + r * std::cos(a), 17 + r * std::sin(a));
           k ? star.lineTo(q) : star.moveTo(q);
         }
         star.closeSubpath();
         d.fill(star, kYellow);
         d.disc(16, 17, 3, kBrown);
       }},
      {"Badg2-32.bmp",
       [](Pad& d) {
         d.poly({{5, 3}, {27, 3}, {27, 16}, {16, 30}, {5, 16}}, kBlue);
         d.disc(16, 13, 4.5, kYellow);
       }},
      {"Caut1-32.bmp",
       [](Pad& d) {
         d.poly({{16, 2}, {31, 29}, {1, 29}}, kYellow);
         d.outlinePoly({{16, 2}, {31, 29}, {1, 29}}, kInk, 1.5);
         d.rect(14.5, 10, 3, 11, kInk);
         d.rect(14.5, 23, 3, 3, kInk);
       }},
      {"Hosp1-32.bmp",
       [](Pad& d) {
         d.rect(2, 2, 28, 28, kBlue);
         d.rect(8, 7, 4, 18, kWhite);
         d.rect(20, 7, 4, 18, kWhite);
         d.rect(12, 14, 8, 4, kWhite);
       }},
      {"Inte1-32.bmp",
       [](Pad& d) {
         d.disc(16, 16, 14, kBlue);
         d.disc(16, 9, 2.5, kWhite);
         d.rect(14, 13, 4, 12, kWhite);
       }},
      {"Onew1-32.bmp",
       [](Pad& d) {
         d.rect(1, 9, 30, 14, kInk);
         d.poly({{4, 14}, {20, 14}, {20, 11}, {28, 16}, {20, 21}, {20, 18}, {4, 18}}, kWhite);
       }},
      {"Onew2-32.bmp",
       [](Pad& d) {
         d.disc(16, 16, 14, kBlue);
         d.poly({{14, 26}, {14, 12}, {10, 12}, {16, 5}, {22, 12}, {18, 12}, {18, 26}}, kWhite);
       }},
      {"Rail1-32.bmp",
       [](Pad& d) {
         d.line(4, 6, 28, 26, kWhite, 6);
         d.line(4, 26, 28, 6, kWhite, 6);
         d.line(4, 6, 28, 26, kRed, 4);
         d.line(4, 26, 28, 6, kRed, 4);
       }},
      {"Rail2-32.bmp",
       [](Pad& d) {
         d.rect(5, 6, 22, 18, kRed);
         d.rect(8, 9, 16, 6, kSky);
         d.disc(10, 26, 2.5, kInk);
         d.disc(22, 26, 2.5, kInk);
         d.line(2, 30, 30, 30, kInk, 1.5);
       }},
      {"Rail3-32.bmp",
       [](Pad& d) {
         d.line(10, 2, 10, 30, kBrown, 2);
         d.line(22, 2, 22, 30, kBrown, 2);
         for (int k = 0; k < 5; ++k) d.line(6, 4 + k * 6, 26, 4 + k * 6, kInk, 2);
       }},
      {"Rest1-32.bmp",
       [](Pad& d) {
         d.line(10, 3, 10, 29, kInk, 2.5);
         d.line(7, 3, 7, 11, kInk, 1.5);
         d.line(13, 3, 13, 11, kInk, 1.5);
         d.line(7, 11, 13, 11, kInk, 1.5);
         QPainterPath blade;
         blade.moveTo(22, 3);
         blade.cubicTo(27, 6, 27, 14, 23, 16);
         blade.lineTo(23, 29);
         blade.lineTo(21, 29);
         blade.closeSubpath();
         d.fill(blade, kInk);
       }},
      {"Stat1-32.bmp",
       [](Pad& d) {
         d.rect(6, 6, 14, 24, kRed);
         d.rect(9, 9, 8, 6, kWhite);
         d.line(20, 12, 26, 16, kInk, 2);
         d.line(26, 16, 26, 26, kInk, 2);
       }},
      {"Stop1-32.bmp",
       [](Pad& d) {
         QPainterPath oct;
         for (int k = 0; k < 8; ++k) {
           // Starting at 22.5° and stepping 45° puts flat edges at the top, bottom and sides. With
           // radius 15 around (16, 16) the sign spans about 2..30.
           const double a = (22.5 + 45.0 * k) * M_PI / 180.0;
           const QPointF q(16 + 15 * std::cos(a), 16 + 15 * std::sin(a));
           k ? oct.lineTo(q) : oct.moveTo(q);
         }
         oct.closeSubpath();
         d.fill(oct, kRed);
         d.rect(7, 14, 18, 4, kWhite);
       }},
      {"Yiel1-32.bmp",
       [](Pad& d) {
         d.poly({{1, 4}, {31, 4}, {16, 30}}, kRed);
         d.poly({{8, 8}, {24, 8}, {16, 22}}, kWhite);
       }},
      {"Yiel2-32.bmp",
       [](Pad& d) {
         d.poly({{1, 4}, {31, 4}, {16, 30}}, kYellow);
         d.outlinePoly({{1, 4}, {31, 4}, {16, 30}}, kInk, 2);
       }},
      {"Book1-32.bmp",
       [](Pad& d) {
         d.poly({{2, 7}, {15, 9}, {15, 28}, {2, 26}}, kBlue);
         d.poly({{30, 7}, {17, 9}, {17, 28}, {30, 26}}, kBlue);
         d.line(5, 13, 12, 14, kWhite, 1);
         d.line(20, 14, 27, 13, kWhite, 1);
       }},
      {"Fast1-32.bmp",
       [](Pad& d) {
         QPainterPath bun;
         // The ellipse over y 5..19 minus everything from y 12 down leaves only the bun's domed
         // top.
         bun.addEllipse(QRectF(4, 5, 24, 14));
         QPainterPath cut;
         cut.addRect(0, 12, 32, 20);
         d.fill(bun.subtracted(cut), kOrange);
         d.rect(4, 14, 24, 2, kGreen);
         d.rect(4, 17, 24, 4, kBrown);
         d.rect(4, 22, 24, 5, kOrange);
       }},
      {"Glob1-32.bmp",
       [](Pad& d) {
         d.disc(16, 16, 14, kSky);
         d.ring(16, 16, 14, kBlue, 1.5);
         // No brush is set here. The ring just before cleared it, so this ellipse is drawn as an
         // outline only.
         d.p.setPen(QPen(kBlue, 1.2));
         d.p.drawEllipse(QPointF(16, 16), 6, 14);
         d.line(2, 16, 30, 16, kBlue, 1.2);
         d.line(5, 9, 27, 9, kBlue, 1);
         d.line(5, 23, 27, 23, kBlue, 1);
       }},
      {"mail1-32.bmp",
       [](Pad& d) {
         d.rect(2, 7, 28, 18, kWhite);
         d.frame(2, 7, 28, 18, kInk, 1.5);
         d.line(2, 7, 16, 18, kInk, 1.5);
         d.line(30, 7, 16, 18, kInk, 1.5);
       }},
      {"mbox1-32.bmp",
       [](Pad& d) {
         QPainterPath box;
         // A rounded box plus a plain rectangle over its lower half gives a rounded top with
         // square bottom corners. A QPainterPath fills with the odd-even rule by default, so the
         // overlap would come out as a hole unless simplified merges the two shapes first.
         box.addRoundedRect(QRectF(6, 4, 20, 16), 8, 8);
         box.addRect(6, 12, 20, 8);
         d.fill(box.simplified(), kBlue);
         d.rect(15, 20, 3, 11, kBrown);
         d.rect(25, 6, 2, 8, kRed);
       }},
      {"mbox2-32.bmp",
       [](Pad& d) {
         d.rect(8, 3, 16, 27, kRed);
         d.rect(11, 9, 10, 2, kInk);
         d.rect(8, 1, 16, 3, kInk);
       }},
      {"Camp1-32.bmp",
       [](Pad& d) {
         d.poly({{16, 4}, {30, 28}, {2, 28}}, kGreen);
         d.poly({{16, 14}, {21, 28}, {11, 28}}, kInk);
       }},
      {"Golf1-32.bmp",
       [](Pad& d) {
         // The pole is drawn before the green, and the ball after it, so the ball sits on the
         // green at the pole's foot.
         d.line(12, 3, 12, 27, kInk, 2);
         d.poly({{13, 3}, {26, 8}, {13, 13}}, kRed);
         QPainterPath green;
         green.addEllipse(QRectF(3, 24, 26, 7));
         d.fill(green, kGreen);
         d.disc(12, 27.5, 1.5, kInk);
       }},
      {"Targ1-32.bmp",
       [](Pad& d) {
         // The discs go from largest to smallest, each covering the middle of the one before,
         // which leaves alternating rings.
         d.disc(16, 16, 14, kRed);
         d.disc(16, 16, 10, kWhite);
         d.disc(16, 16, 6, kRed);
         d.disc(16, 16, 2.5, kWhite);
       }},
      {"hydr1-32.bmp",
       [](Pad& d) {
         QPainterPath cap;
         cap.addEllipse(QRectF(9, 3, 14, 10));
         d.fill(cap, kRed);
         d.rect(10, 8, 12, 20, kRed);
         d.rect(5, 13, 22, 5, kRed);
         d.rect(7, 27, 18, 3, kInk);
       }},
      {"traf1-32.bmp",
       [](Pad& d) {
         d.rect(10, 1, 12, 30, kInk);
         d.disc(16, 7, 3.5, kRed);
         d.disc(16, 16, 3.5, kYellow);
         d.disc(16, 25, 3.5, kGreen);
       }},
      {"Penc1-32.bmp",
       [](Pad& d) {
         d.poly({{22, 3}, {29, 10}, {11, 28}, {4, 21}}, kYellow);
         d.poly({{4, 21}, {11, 28}, {2, 30}}, kBrown);
         d.poly({{22, 3}, {29, 10}, {31, 8}, {24, 1}}, kRed);
       }},
      {"Pin1-32.bmp", [](Pad& d) { d.pin(kRed); }},
      {"Pin2-32.bmp", [](Pad& d) { d.pin(kBlue); }},
      {"Pin3-32.bmp", [](Pad& d) { d.pin(kGreen); }},
      {"Pin4-32.bmp", [](Pad& d) { d.pin(kYellow); }},
      {"Pin5-32.bmp", [](Pad& d) { d.pin(kPurple); }},
      {"Pin6-32.bmp", [](Pad& d) { d.pin(kOrange); }},
  };
  return table;
}

}  // namespace

// The names are copied once, in table order and with their stored case. Later calls return the
// same vector.
const std::vector<std::string>& customSymbolNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, draw] : pictograms()) out.push_back(name);
    return out;
  }();
  return names;
}

// A linear scan that takes the first entry equal to name ignoring case. An unknown name returns a
// default-constructed, null QImage.
QImage drawCustomSymbol(std::string_view name) {
  for (const auto& [known, draw] : pictograms()) {
    if (!platform::iequals(known, name)) continue;
    // A new QImage holds uninitialised pixels, so the white fill supplies the background every
    // pictogram assumes. No transform is set, so the drawing coordinates are pixels of this image.
    QImage image(kCustomSymbolSize, kCustomSymbolSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    Pad pad{painter};
    draw(pad);
    return image;
  }
  return {};
}

}  // namespace platform::symbol_art
