#include "reports/engine/ReportPdf.h"

#include <libdeflate.h>

#include <QDateTime>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Numbers as PDF writes them: at most `decimals` decimals, no exponent.
// Pages are mostly numbers: written straight, without a format, into the
// characters before end (the first returned).
char* written(char* end, double v, int decimals) {
  static constexpr std::array<long long, 7> scale{1, 10, 100, 1000, 10000, 100000, 1000000};
  long long n = std::llround(v * double(scale[decimals]));
  char* p = end;
  const bool negative = n < 0;
  if (negative) n = -n;
  long long part = n % scale[decimals];
  long long whole = n / scale[decimals];
  if (part != 0) {
    int places = decimals;
    while (part % 10 == 0) {
      part /= 10;
      --places;
    }
    for (; places > 0; --places, part /= 10) *--p = char('0' + part % 10);
    *--p = '.';
  }
  do {
    *--p = char('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (negative) *--p = '-';
  return p;
}

void number(QByteArray& out, double v, int decimals = 2) {
  char digits[32];
  char* const end = digits + sizeof digits;
  const char* p = written(end, v, decimals);
  out.append(p, end - p);
}

// Where Qt's engine puts a text drawn at v: on its grid of a 64th of a dot,
// cut toward zero as its fixed-point numbers are.
double onQtGrid(double v) { return std::trunc(v * 64.0) / 64.0; }

// A position as Qt's engine writes it: nine digits, the rest cut off.
double asQtWrites(double v) {
  const double magnitude = std::abs(v);
  auto whole = static_cast<unsigned int>(magnitude);
  auto fraction = static_cast<long long>((magnitude - whole) * 1e9);
  if (fraction == 1000000000) {
    ++whole;
    fraction = 0;
  }
  long long scale = 1000000000;
  for (unsigned int w = whole; w > 0; w /= 10) {
    fraction /= 10;
    scale /= 10;
  }
  const double written = whole + double(fraction) / double(scale);
  return v < 0 ? -written : written;
}

void numbers(QByteArray& out, std::initializer_list<double> values) {
  for (const double v : values) {
    number(out, v);
    out += ' ';
  }
}

// UTF-16 in hex, four digits a code unit.
QByteArray hex16(const QString& s) {
  QByteArray out;
  out.reserve(4 * s.size());
  for (const QChar c : s) out += QByteArray::number(c.unicode() | 0x10000, 16).mid(1);
  return out;
}

// A text string of a PDF file: UTF-16 with its byte-order mark, in hex.
QByteArray textString(const QString& s) { return "<FEFF" + hex16(s).toUpper() + '>'; }

// A name of a PDF file: letters and digits only.
QByteArray pdfName(const QString& s) {
  QByteArray out;
  for (const QChar c : s)
    if (c.unicode() < 128 && c.isLetterOrNumber()) out += char(c.unicode());
  return out.isEmpty() ? QByteArray("Font") : out;
}

// ---- TrueType made from outlines.

void u16(QByteArray& b, int v) {
  b += char((v >> 8) & 0xff);
  b += char(v & 0xff);
}
void u32(QByteArray& b, quint32 v) {
  u16(b, int(v >> 16));
  u16(b, int(v & 0xffff));
}

quint32 checksum(const QByteArray& data) {
  quint32 sum = 0;
  for (qsizetype i = 0; i < data.size(); i += 4) {
    quint32 word = 0;
    for (int k = 0; k < 4; ++k) word = (word << 8) | (i + k < data.size() ? quint32(quint8(data[i + k])) : 0u);
    sum += word;
  }
  return sum;
}

struct Point {
  int x;
  int y;
  bool on;
};

// A cubic Bézier as quadratic ones within tolerance font units (TrueType
// has no cubics): halved until one quadratic is close enough.
template <typename Add>
void quadratics(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double tolerance, int depth, const Add& add) {
  const QPointF d = p3 - 3 * p2 + 3 * p1 - p0;
  if (std::sqrt(3.0) / 36 * std::hypot(d.x(), d.y()) <= tolerance || depth >= 8) {
    add((3 * (p1 + p2) - (p0 + p3)) / 4, p3);
    return;
  }
  const QPointF p01 = (p0 + p1) / 2, p12 = (p1 + p2) / 2, p23 = (p2 + p3) / 2;
  const QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2;
  const QPointF mid = (p012 + p123) / 2;
  quadratics(p0, p01, p012, mid, tolerance, depth + 1, add);
  quadratics(mid, p123, p23, p3, tolerance, depth + 1, add);
}

// The contours of a glyph's outline in font units, y up.
QList<QList<Point>> contoursOf(const QPainterPath& path, double tolerance) {
  QList<QList<Point>> out;
  const auto point = [](const QPointF& p, bool on) {
    return Point{int(std::lround(p.x())), int(std::lround(-p.y())), on};
  };
  const auto close = [&] {
    if (out.isEmpty()) return;
    QList<Point>& c = out.last();
    if (c.size() > 1 && c.first().on && c.last().on && c.first().x == c.last().x && c.first().y == c.last().y)
      c.removeLast();
    if (c.size() < 2) out.removeLast();
  };
  QPointF at;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        close();
        out.append({point(e, true)});
        break;
      case QPainterPath::LineToElement:
        if (out.isEmpty()) out.append(QList<Point>());
        out.last().append(point(e, true));
        break;
      case QPainterPath::CurveToElement: {
        if (out.isEmpty() || i + 2 >= path.elementCount()) break;
        const QPointF c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
        quadratics(at, e, c2, end, tolerance, 0, [&](const QPointF& control, const QPointF& to) {
          out.last().append(point(control, false));
          out.last().append(point(to, true));
        });
        i += 2;
        at = end;
        continue;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
    at = e;
  }
  close();
  return out;
}

struct Box {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool empty = true;
  void add(int x, int y) {
    if (empty) {
      xMin = xMax = x;
      yMin = yMax = y;
      empty = false;
      return;
    }
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
  }
};

// A simple glyph of the glyf table, its box and number of points.
QByteArray glyphData(const QList<QList<Point>>& contours, Box& box, int& points) {
  if (contours.isEmpty()) return {};
  points = 0;
  for (const auto& c : contours)
    for (const Point& p : c) {
      box.add(p.x, p.y);
      ++points;
    }
  QByteArray b;
  u16(b, int(contours.size()));
  u16(b, box.xMin);
  u16(b, box.yMin);
  u16(b, box.xMax);
  u16(b, box.yMax);
  int end = -1;
  for (const auto& c : contours) u16(b, end += int(c.size()));
  u16(b, 0);  // no instructions
  QByteArray flags, xs, ys;
  // A move along one axis: none, a byte and its sign in the flags, or two
  // bytes; shortBit and sameBit are the axis' flags.
  const auto move = [](int d, quint8 shortBit, quint8 sameBit, QByteArray& out) -> quint8 {
    if (d == 0) return sameBit;
    if (std::abs(d) < 256) {
      out += char(std::abs(d));
      return shortBit | (d > 0 ? sameBit : 0);
    }
    u16(out, d);
    return 0;
  };
  int x = 0, y = 0;
  for (const auto& c : contours)
    for (const Point& p : c) {
      const quint8 f = (p.on ? 0x01 : 0x00) | move(p.x - x, 0x02, 0x10, xs) | move(p.y - y, 0x04, 0x20, ys);
      flags += char(f);
      x = p.x;
      y = p.y;
    }
  b += flags + xs + ys;
  while (b.size() % 4) b += '\0';
  return b;
}

// An sfnt file of the given tables (tag and data), sorted by tag.
QByteArray sfnt(QList<std::pair<QByteArray, QByteArray>> tables) {
  std::sort(tables.begin(), tables.end());
  const int n = int(tables.size());
  int power = 1, log = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++log;
  }
  QByteArray font;
  u32(font, 0x00010000);
  u16(font, n);
  u16(font, power * 16);
  u16(font, log);
  u16(font, n * 16 - power * 16);
  quint32 offset = quint32(12 + 16 * n);
  qsizetype headAt = -1;
  for (const auto& [tag, data] : tables) {
    font += tag;
    u32(font, checksum(data));
    u32(font, offset);
    u32(font, quint32(data.size()));
    if (tag == "head") headAt = offset;
    offset += quint32((data.size() + 3) & ~3);
  }
  for (const auto& [tag, data] : tables) {
    font += data;
    while (font.size() % 4) font += '\0';
  }
  if (headAt >= 0) {
    const quint32 adjust = 0xB1B0AFBA - checksum(font);
    for (int k = 0; k < 4; ++k) font[headAt + 8 + k] = char((adjust >> (24 - 8 * k)) & 0xff);
  }
  return font;
}

// Whether Qt makes the face bold itself: bold asked for, and the face not
// bold by its own account (OS/2 selection, else the head table's style, else
// its name).
bool madeBold(const QRawFont& raw) {
  if (raw.weight() < QFont::Bold) return false;
  const QByteArray os2 = raw.fontTable("OS/2");
  if (os2.size() >= 64) return !(quint8(os2[63]) & 0x20);
  const QByteArray head = raw.fontTable("head");
  if (head.size() >= 46) return !(quint8(head[45]) & 0x01);
  return !raw.styleName().contains(QLatin1String("Bold")) && !raw.styleName().contains(QLatin1String("Black"));
}

// How far a face reaches above and below its baseline, its line gap and
// the height of its capitals, in font units, as the face states them: hhea,
// else OS/2's typographic values, else its Windows ones (as FreeType reads
// them). A reader takes a word's box from these. Qt lays text out with the
// Windows values, which reach higher: a title's box would stand above the
// one printing gives it.
}  // namespace

// Named, not file-local: the fonts of ReportPdf hold one.
struct ReportFaceMetrics {
  int ascent = 0, descent = 0, lineGap = 0, capHeight = 0;
};

namespace {
using FaceMetrics = ReportFaceMetrics;

qint16 s16(const QByteArray& table, int at) {
  return qint16(quint16((quint8(table[at]) << 8) | quint8(table[at + 1])));
}

FaceMetrics faceMetrics(const QRawFont& design) {
  FaceMetrics m;
  const QByteArray hhea = design.fontTable("hhea");
  const QByteArray os2 = design.fontTable("OS/2");
  if (hhea.size() >= 10) {
    m.ascent = s16(hhea, 4);
    m.descent = -s16(hhea, 6);
    m.lineGap = s16(hhea, 8);
  }
  if (m.ascent == 0 && m.descent == 0 && os2.size() >= 78) {
    if (s16(os2, 68) != 0 || s16(os2, 70) != 0) {
      m.ascent = s16(os2, 68);
      m.descent = -s16(os2, 70);
      m.lineGap = s16(os2, 72);
    } else {
      m.ascent = quint16(s16(os2, 74));
      m.descent = quint16(s16(os2, 76));
    }
  }
  if (m.ascent == 0 && m.descent == 0) {
    // A face with neither table: what Qt makes of it (design is at a pixel
    // a font unit).
    m.ascent = int(std::lround(design.ascent()));
    m.descent = int(std::lround(design.descent()));
    m.lineGap = int(std::lround(design.leading()));
  }
  // OS/2 from version 2, else Qt's measure of the capitals.
  if (os2.size() >= 90 && s16(os2, 0) >= 2) m.capHeight = s16(os2, 88);
  if (m.capHeight <= 0) m.capHeight = int(std::lround(design.capHeight()));
  return m;
}

}  // namespace

// A font as embedded: the glyphs used, renumbered from 1 (0 is .notdef).
struct ReportPdf::Font {
  QRawFont design;  // at a pixel a font unit
  QString key;
  QByteArray name;
  double unitsPerEm = 1000;
  FaceMetrics metrics;
  QHash<quint32, quint16> cids;          // glyph index: number in the PDF
  QList<quint32> glyphs;                 // by number
  QList<double> widths;                  // by number, whole thousandths of the em, as printing writes them
  QList<std::pair<double, double>> ink;  // by number: left and right of the outline, the same
  QList<QString> characters;             // by number
  bool bolder = false;                   // bold asked of a face that is not
  QHash<quint32, char32_t> reverse;      // glyph: first character the font maps to it
  bool reverseMade = false;
  int object = 0;

  quint16 cidOf(quint32 glyph, const QRawFont& raw, const QString& text) {
    const auto it = cids.constFind(glyph);
    if (it != cids.constEnd()) return *it;
    const quint16 cid = quint16(glyphs.size());
    cids.insert(glyph, cid);
    glyphs.append(glyph);
    const QList<QPointF> advance = design.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    widths.append(std::round(advance.value(0).x() * 1000.0 / unitsPerEm));
    const QRectF box = design.boundingRect(glyph);
    if (box.isEmpty())
      ink.append({std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()});
    else
      ink.append({box.left() * 1000.0 / unitsPerEm, box.right() * 1000.0 / unitsPerEm});
    characters.append(charactersOf(glyph, raw, text));
    return cid;
  }

  // What a glyph stands for: the character of the text the font maps to it;
  // else (a ligature, say) the first character the font maps to it, a
  // ligature of letters as its letters. .notdef stands for none.
  QString charactersOf(quint32 glyph, const QRawFont& raw, const QString& text) {
    if (glyph == 0) return {};
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes) {
      const char32_t one = c;
      if (raw.glyphIndexesForString(QString::fromUcs4(&one, 1)).value(0) == glyph) return QString::fromUcs4(&one, 1);
    }
    if (!reverseMade) {
      reverseMade = true;
      QString all;
      for (char16_t c = 0x20; c < 0xd800; ++c) all += QChar(c);
      for (char16_t c = 0xe000; c < 0xfffe; ++c) all += QChar(c);
      const QList<quint32> mapped = raw.glyphIndexesForString(all);
      for (qsizetype i = 0; i < mapped.size() && i < all.size(); ++i)
        if (mapped[i] != 0 && !reverse.contains(mapped[i])) reverse.insert(mapped[i], all[i].unicode());
    }
    const auto it = reverse.constFind(glyph);
    if (it == reverse.constEnd()) return {};
    const char32_t c = *it;
    QString s = QString::fromUcs4(&c, 1);
    if (c >= 0xfb00 && c <= 0xfb06) s = s.normalized(QString::NormalizationForm_KD);
    return s;
  }
};

// The page being written: its content, and the state the content has left
// in force, so that nothing is set twice.
struct ReportPdf::Page {
  QByteArray content;
  bool inText = false;
  int font = -1;
  double size = 0;
  QColor fill = Qt::black;
  QColor stroke = Qt::black;
  double lineWidth = 1;
  QRectF clip;
  void forgetState() {
    font = -1;
    fill = stroke = QColor();
    lineWidth = -1;
  }
};

namespace {
// A zlib stream at the lowest level: the pages of a long report are many,
// and the text commands shrink well enough. Packing a whole page at once,
// libdeflate takes half the time of zlib's lowest level and packs smaller;
// one compressor serves every page.
class Deflater {
 public:
  Deflater() : m_compressor(libdeflate_alloc_compressor(1)) {}
  ~Deflater() { libdeflate_free_compressor(m_compressor); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Nothing when it could not pack.
  QByteArray pack(const QByteArray& data) {
    if (!m_compressor) return {};
    QByteArray out(qsizetype(libdeflate_zlib_compress_bound(m_compressor, std::size_t(data.size()))),
                   Qt::Uninitialized);
    const std::size_t size = libdeflate_zlib_compress(m_compressor, data.constData(), std::size_t(data.size()),
                                                      out.data(), std::size_t(out.size()));
    out.truncate(qsizetype(size));
    return out;
  }

 private:
  libdeflate_compressor* m_compressor;
};
}  // namespace

std::function<void(int)> ReportPdf::s_beforePacking;

// Packs the contents given it, one after the other, on a thread of its own.
struct ReportPdf::Packer {
  std::mutex mutex;
  std::condition_variable toPack, ready;
  std::deque<QByteArray> contents;  // oldest first
  std::deque<QByteArray> done;      // in the same order
  bool stopping = false;
  // Packing threw (memory ran out): nothing more is packed, and the file
  // cannot be whole.
  bool failed = false;
  std::thread thread{[this] { run(); }};

  ~Packer() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    toPack.notify_one();
    thread.join();
  }
  void add(QByteArray content) {
    {
      const std::lock_guard lock(mutex);
      contents.push_back(std::move(content));
    }
    toPack.notify_one();
  }
  // What is packed so far; at least one page when wait, unless packing
  // failed.
  std::deque<QByteArray> take(bool wait, bool& packingFailed) {
    std::unique_lock lock(mutex);
    if (wait) ready.wait(lock, [this] { return failed || !done.empty(); });
    packingFailed = failed;
    return std::exchange(done, {});
  }
  void run() {
    // Nothing may leave a thread of its own but through std::terminate: a
    // failure here fails the export, on the screen's thread, as one there
    // does, and the program goes on.
    try {
      pack();
    } catch (...) {
      const std::lock_guard lock(mutex);
      failed = true;
    }
    ready.notify_one();
  }
  void pack() {
    Deflater deflater;
    std::unique_lock lock(mutex);
    for (int page = 0;; ++page) {
      toPack.wait(lock, [this] { return stopping || !contents.empty(); });
      if (stopping) return;
      QByteArray content = std::move(contents.front());
      contents.pop_front();
      lock.unlock();
      if (s_beforePacking) s_beforePacking(page);
      QByteArray out = deflater.pack(content);
      content = QByteArray();
      lock.lock();
      done.push_back(std::move(out));
      ready.notify_one();
    }
  }
};

ReportPdf::ReportPdf(QIODevice* out, const QSizeF& pagePoints, int dpi)
    : m_out(out), m_pagePoints(pagePoints), m_dpi(dpi), m_packer(std::make_unique<Packer>()) {
  write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  m_offsets = {-1, -1, -1};  // catalog, pages, resources: written at the end
}

ReportPdf::~ReportPdf() = default;

void ReportPdf::write(const QByteArray& bytes) {
  if (m_failed) return;
  if (m_out->write(bytes) != bytes.size()) m_failed = true;
  m_written += bytes.size();
}

int ReportPdf::beginObject() {
  m_offsets.append(-1);
  const int object = int(m_offsets.size());
  beginObject(object);
  return object;
}

void ReportPdf::beginObject(int object) {
  m_offsets[object - 1] = m_written;
  write(QByteArray::number(object) + " 0 obj\n");
}

int ReportPdf::writeStream(const QByteArray& data, const QByteArray& dictionary) {
  return writePackedStream(Deflater().pack(data), dictionary);
}

int ReportPdf::writePackedStream(const QByteArray& packed, const QByteArray& dictionary) {
  // Even nothing packs to a few bytes: none means the packing failed.
  if (packed.isEmpty()) m_failed = true;
  const int object = beginObject();
  write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode " + dictionary + ">>\nstream\n");
  write(packed);
  write("\nendstream\nendobj\n");
  return object;
}

bool ReportPdf::newPage() {
  endPage();
  m_page = std::make_unique<Page>();
  m_page->content.reserve(m_contentSize);
  // Dots from the top-left corner to points from the bottom-left one.
  const double scale = 72.0 / m_dpi;
  numbers(m_page->content, {scale, 0, 0, -scale, 0, m_pagePoints.height()});
  m_page->content += "cm\n";
  return !m_failed;
}

void ReportPdf::colour(QByteArray& out, const QColor& c, QByteArrayView op) {
  // A report has a few colours, each set again row after row.
  auto known = std::find_if(m_colours.begin(), m_colours.end(), [&](const auto& k) { return k.first == c; });
  if (known == m_colours.end()) {
    if (m_colours.size() >= 64) m_colours.clear();
    QByteArray values;
    number(values, c.redF(), 3);
    values += ' ';
    number(values, c.greenF(), 3);
    values += ' ';
    number(values, c.blueF(), 3);
    values += ' ';
    known = m_colours.insert(m_colours.end(), {c, values});
  }
  out += known->second;
  out += op;
}

void ReportPdf::endText() {
  if (!m_page || !m_page->inText) return;
  m_page->content += "ET\n";
  m_page->inText = false;
}

void ReportPdf::endPage() {
  if (!m_page) return;
  endText();
  if (!m_page->clip.isNull()) m_page->content += "Q\n";
  m_contentSize = std::max(m_contentSize, m_page->content.size());
  m_packer->add(std::move(m_page->content));
  m_page.reset();
  ++m_pagesPacking;
  // A few pages ahead at most: a page's contents are most of its memory.
  writePackedPages(false);
}

void ReportPdf::writePackedPages(bool all) {
  constexpr int kPagesAhead = 4;
  while (m_pagesPacking > 0) {
    const bool wait = all || m_pagesPacking > kPagesAhead;
    bool packingFailed = false;
    const std::deque<QByteArray> done = m_packer->take(wait, packingFailed);
    if (packingFailed) {
      m_failed = true;
      return;
    }
    for (const QByteArray& page : done) writePage(page);
    m_pagesPacking -= int(done.size());
    if (!wait) return;
  }
}

void ReportPdf::writePage(const QByteArray& packed) {
  const int contents = writePackedStream(packed);
  const int page = beginObject();
  QByteArray dict = "<< /Type /Page /Parent " + QByteArray::number(kPagesObject) + " 0 R /Resources " +
                    QByteArray::number(kResourcesObject) + " 0 R /MediaBox [0 0 ";
  numbers(dict, {m_pagePoints.width(), m_pagePoints.height()});
  dict += "] /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n";
  write(dict);
  m_pages.append(page);
}

void ReportPdf::line(const QPointF& from, const QPointF& to, double width, const QColor& c) {
  if (!m_page) return;
  endText();
  QByteArray& out = m_page->content;
  if (c != m_page->stroke) {
    colour(out, c, "RG\n");
    m_page->stroke = c;
  }
  if (width != m_page->lineWidth) {
    number(out, width);
    out += " w\n";
    m_page->lineWidth = width;
  }
  numbers(out, {from.x(), from.y()});
  out += "m ";
  numbers(out, {to.x(), to.y()});
  out += "l S\n";
}

void ReportPdf::clip(const QRectF& rect) {
  if (!m_page || rect == m_page->clip) return;
  endText();
  QByteArray& out = m_page->content;
  // A clip only narrows: the one in force goes with the state saved before it.
  if (!m_page->clip.isNull()) {
    out += "Q\n";
    m_page->forgetState();
  }
  m_page->clip = rect;
  if (rect.isNull()) return;
  out += "q ";
  numbers(out, {rect.x(), rect.y(), rect.width(), rect.height()});
  out += "re W n\n";
}

QRectF ReportPdf::clipRect() const { return m_page ? m_page->clip : QRectF(); }

ReportPdf::Text ReportPdf::text(const QList<QGlyphRun>& runs, const QString& characters) {
  Text t;
  for (const QGlyphRun& run : runs) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.isEmpty() || positions.size() != glyphs.size()) continue;
    const QRawFont raw = run.rawFont();
    const int f = fontOf(run);
    Font& font = *m_fonts[f];
    const double size = raw.pixelSize();
    const qsizetype first = t.runs.size();
    // The bold copy (below) is drawn that much further left.
    const double bolderLeft = font.bolder ? 0.5 * raw.lineThickness() : 0;
    Text::Run* out = nullptr;
    QPointF last;         // the last glyph's place
    double lastStep = 0;  // how far showing the last glyph moves, its width
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      const QPointF& p = positions[i];
      // Glyphs on another baseline (marks set above a letter) start a run.
      if (!out || std::abs(p.y() - out->start.y()) > 1e-3) {
        if (out) out->show += ")] TJ\n";
        t.runs.append({f, size, p, "[("});
        out = &t.runs.last();
        // A glyph and its move take at most about a dozen bytes.
        out->show.reserve(16 + 14 * (glyphs.size() - i));
      } else {
        // Each glyph goes where the layout put it, by the step printing
        // writes (6 decimals): readers then place every glyph exactly where
        // they place a printed one, and read blocks in the same order. One
        // string a run, its glyphs moved by the difference between that
        // step and the glyph's width: far fewer bytes than a move a glyph.
        const double step = std::round((p.x() - last.x()) * 1e6) / 1e6;
        const double moved = lastStep - step * 1000.0 / size;
        if (std::llround(moved * 1e6) != 0) {
          out->show += ')';
          number(out->show, moved, 6);
          out->show += '(';
        }
      }
      last = p;
      const quint16 cid = font.cidOf(glyphs[i], raw, characters);
      lastStep = font.widths[cid];
      for (const char byte : {char(cid >> 8), char(cid & 0xff)}) {
        if (byte == '(' || byte == ')' || byte == '\\') out->show += '\\';
        if (byte == '\r') {
          out->show += "\\r";
          continue;
        }
        out->show += byte;
      }
      const auto [left, right] = font.ink[cid];
      if (left <= right) {
        t.inkLeft = std::min(t.inkLeft, p.x() + left * size / 1000.0 - bolderLeft);
        t.inkRight = std::max(t.inkRight, p.x() + right * size / 1000.0);
      }
    }
    if (out) out->show += ")] TJ\n";
    if (font.bolder) {
      const qsizetype last = t.runs.size();
      for (qsizetype i = first; i < last; ++i) {
        Text::Run again = t.runs[i];
        again.start.rx() -= bolderLeft;
        again.bolder = true;
        t.runs.append(again);
      }
    }
  }
  return t;
}

int ReportPdf::fontOf(const QGlyphRun& run) {
  const QRawFont raw = run.rawFont();
  // Each size of a font is a font of Qt's own.
  for (const auto& [seen, index] : m_rawFonts)
    if (seen == raw) return index;
  const int index = fontOfFace(raw);
  // Lines set smaller to fit bring sizes without end; each holds Qt's font
  // at that size.
  if (m_rawFonts.size() >= 64) m_rawFonts.clear();
  m_rawFonts.emplace_back(raw, index);
  return index;
}

int ReportPdf::fontOfFace(const QRawFont& raw) {
  const QString key = raw.familyName() + u'\n' + raw.styleName() + u'\n' + QString::number(raw.weight()) + u'\n' +
                      QString::number(int(raw.style())) + u'\n' + QString::number(raw.unitsPerEm());
  for (std::size_t i = 0; i < m_fonts.size(); ++i)
    if (m_fonts[i]->key == key) return int(i);
  auto font = std::make_unique<Font>();
  font->key = key;
  font->unitsPerEm = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000;
  font->design = raw;
  font->design.setPixelSize(font->unitsPerEm);
  font->metrics = faceMetrics(font->design);
  font->bolder = madeBold(raw);
  // Six capitals mark a font of which only some glyphs are embedded.
  QByteArray tag;
  for (int n = int(m_fonts.size()), k = 0; k < 6; ++k, n /= 26) tag += char('A' + n % 26);
  font->name = tag + '+' + pdfName(raw.familyName()) + '-' + pdfName(raw.styleName());
  font->cidOf(0, raw, {});  // .notdef comes first
  m_fonts.push_back(std::move(font));
  return int(m_fonts.size()) - 1;
}

void ReportPdf::draw(const Text& text, const QPointF& at, const QColor& c) {
  if (!m_page || text.runs.isEmpty()) return;
  QByteArray& out = m_page->content;
  if (!m_page->inText) {
    out += "BT\n";
    m_page->inText = true;
  }
  if (c != m_page->fill) {
    colour(out, c, "rg\n");
    m_page->fill = c;
  }
  for (const Text::Run& r : text.runs) {
    if (r.font != m_page->font || r.size != m_page->size) {
      out += "/F" + QByteArray::number(r.font) + ' ';
      number(out, r.size, 3);
      out += " Tf\n";
      m_page->font = r.font;
      m_page->size = r.size;
    }
    // Each run starts from the page's corner (text upright on the page the
    // dots turn upside down), where printing puts it: on Qt's grid, to the
    // digit it writes.
    const QPointF grid = QPointF(onQtGrid(at.x()), onQtGrid(at.y())) + r.start;
    // Put together before it joins the page: most of a page is these.
    static constexpr char kSet[] = "1 0 0 -1 0 0 Tm ";
    char line[sizeof kSet + 2 * 32 + 8];
    char* at = std::copy(kSet, kSet + sizeof kSet - 1, line);
    char digits[32];
    char* const end = digits + sizeof digits;
    const char* x = written(end, asQtWrites(grid.x()), 6);
    at = std::copy(x, static_cast<const char*>(end), at);
    *at++ = ' ';
    const char* y = written(end, asQtWrites(-grid.y()), 6);
    at = std::copy(y, static_cast<const char*>(end), at);
    for (const char c : {' ', 'T', 'd', '\n'}) *at++ = c;
    out.append(line, at - line);
    if (r.bolder) out += "/Span << /ActualText () >> BDC\n";
    out += r.show;
    if (r.bolder) out += "EMC\n";
  }
}

void ReportPdf::writeFont(Font& font) {
  const double tolerance = font.unitsPerEm / 2000.0;
  QByteArray glyf, loca, hmtx;
  Box box;
  int maxPoints = 0, maxContours = 0, widest = 0;
  const int n = int(font.glyphs.size());
  for (int cid = 0; cid < n; ++cid) {
    u32(loca, quint32(glyf.size()));
    const QList<QList<Point>> contours = contoursOf(font.design.pathForGlyph(font.glyphs[cid]), tolerance);
    int points = 0;
    Box own;
    const QByteArray data = glyphData(contours, own, points);
    if (!own.empty) {
      box.add(own.xMin, own.yMin);
      box.add(own.xMax, own.yMax);
    }
    glyf += data;
    maxPoints = std::max(maxPoints, points);
    maxContours = std::max(maxContours, int(contours.size()));
    const int advance = int(std::lround(font.widths[cid] * font.unitsPerEm / 1000.0));
    widest = std::max(widest, advance);
    u16(hmtx, advance);
    u16(hmtx, own.empty ? 0 : own.xMin);
  }
  u32(loca, quint32(glyf.size()));
  const int upem = int(std::lround(font.unitsPerEm));
  QByteArray head;
  u32(head, 0x00010000);
  u32(head, 0x00010000);
  u32(head, 0);  // checksum adjustment, set with the whole file
  u32(head, 0x5F0F3CF5);
  u16(head, 0x000B);
  u16(head, upem);
  for (int k = 0; k < 4; ++k) u32(head, 0);  // created, modified
  for (const int v : {box.xMin, box.yMin, box.xMax, box.yMax}) u16(head, v);
  u16(head, 0);  // style
  u16(head, 8);  // smallest readable size
  u16(head, 2);
  u16(head, 1);  // long offsets
  u16(head, 0);
  const FaceMetrics& metrics = font.metrics;
  QByteArray hhea;
  u32(hhea, 0x00010000);
  u16(hhea, metrics.ascent);
  u16(hhea, -metrics.descent);
  u16(hhea, metrics.lineGap);
  u16(hhea, widest);
  u16(hhea, box.xMin);
  u16(hhea, 0);
  u16(hhea, box.xMax);
  u16(hhea, 1);  // upright
  for (int k = 0; k < 7; ++k) u16(hhea, 0);
  u16(hhea, n);
  QByteArray maxp;
  u32(maxp, 0x00010000);
  u16(maxp, n);
  u16(maxp, maxPoints);
  u16(maxp, maxContours);
  u16(maxp, 0);
  u16(maxp, 0);
  u16(maxp, 2);
  for (int k = 0; k < 8; ++k) u16(maxp, 0);
  QByteArray post;
  u32(post, 0x00030000);  // no glyph names
  for (int k = 0; k < 7; ++k) u32(post, 0);
  // A character map that maps nothing: the PDF numbers glyphs itself.
  QByteArray cmap;
  for (const int v : {0, 1, 3, 1, 0, 12, 4, 24, 0, 2, 2, 0, 0, 0xffff, 0, 0xffff, 1, 0}) u16(cmap, v);
  const QByteArray file = sfnt({{"cmap", cmap},
                                {"glyf", glyf},
                                {"head", head},
                                {"hhea", hhea},
                                {"hmtx", hmtx},
                                {"loca", loca},
                                {"maxp", maxp},
                                {"post", post}});

  const auto em = [&](double units) { return units * 1000.0 / font.unitsPerEm; };
  const int fileObject = writeStream(file, "/Length1 " + QByteArray::number(file.size()) + ' ');

  const int descriptor = beginObject();
  QByteArray d = "<< /Type /FontDescriptor /FontName /" + font.name + " /Flags 4 /FontBBox [";
  numbers(d, {em(box.xMin), em(box.yMin), em(box.xMax), em(box.yMax)});
  // Readers put each word's top and bottom from these: written to the
  // digit printing writes them.
  d += "] /ItalicAngle 0 /Ascent ";
  number(d, asQtWrites(em(metrics.ascent)), 6);
  d += " /Descent ";
  number(d, asQtWrites(-em(metrics.descent)), 6);
  d += " /CapHeight ";
  number(d, em(metrics.capHeight));
  d += " /StemV 80 /FontFile2 " + QByteArray::number(fileObject) + " 0 R >>\nendobj\n";
  write(d);

  const int cidFont = beginObject();
  QByteArray c = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + font.name +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                 QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /W [0 [";
  for (const double w : font.widths) {
    number(c, w, 3);
    c += ' ';
  }
  c += "]] >>\nendobj\n";
  write(c);

  // Glyphs back to characters, a hundred to a block.
  QByteArray map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  QList<int> mapped;
  for (int cid = 1; cid < n; ++cid)
    if (!font.characters[cid].isEmpty()) mapped.append(cid);
  for (qsizetype i = 0; i < mapped.size(); i += 100) {
    const qsizetype count = std::min<qsizetype>(100, mapped.size() - i);
    map += QByteArray::number(count) + " beginbfchar\n";
    for (qsizetype k = i; k < i + count; ++k) {
      const int cid = mapped[k];
      map += '<' + hex16(QChar(char16_t(cid))) + "> <" + hex16(font.characters[cid]) + ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  const int toUnicode = writeStream(map);

  font.object = beginObject();
  write("<< /Type /Font /Subtype /Type0 /BaseFont /" + font.name + " /Encoding /Identity-H /DescendantFonts [" +
        QByteArray::number(cidFont) + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n");
}

bool ReportPdf::finish(const QString& title, const QString& creator) {
  endPage();
  writePackedPages(true);
  if (m_failed) return false;
  for (auto& f : m_fonts) writeFont(*f);

  beginObject(kResourcesObject);
  QByteArray resources = "<< /ProcSet [/PDF /Text] /Font <<";
  for (std::size_t i = 0; i < m_fonts.size(); ++i)
    resources += " /F" + QByteArray::number(qulonglong(i)) + ' ' + QByteArray::number(m_fonts[i]->object) + " 0 R";
  write(resources + " >> >>\nendobj\n");

  beginObject(kPagesObject);
  QByteArray pages = "<< /Type /Pages /Count " + QByteArray::number(m_pages.size()) + " /Kids [";
  for (const int p : m_pages) pages += QByteArray::number(p) + " 0 R ";
  write(pages + "] >>\nendobj\n");

  beginObject(kCatalogObject);
  write("<< /Type /Catalog /Pages " + QByteArray::number(kPagesObject) + " 0 R >>\nendobj\n");

  const int info = beginObject();
  write("<< /Title " + textString(title) + " /Creator " + textString(creator) + " /CreationDate (D:" +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>\nendobj\n");

  const qint64 xref = m_written;
  QByteArray index = "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (const qint64 at : m_offsets) index += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
  index += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root " +
           QByteArray::number(kCatalogObject) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
  write(index);
  return !m_failed;
}
