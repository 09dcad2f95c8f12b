#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class QGlyphRun;
class QIODevice;

// A PDF written page by page as a report is painted: lines, clips and texts
// already shaped by Qt, each glyph where Qt's layout put it. Fonts are
// embedded as TrueType made from the glyphs' outlines, whatever the font's
// own format (as Qt's own PDF engine does), with a map from glyphs back to
// characters, so that the text can be searched and copied.
//
// Qt's engine writes every glyph as a command of its own and compresses
// hard: on a report of ten thousand pages that is most of the export.
//
// Coordinates are in dots of 1/dpi inch from the page's top-left corner.
class ReportPdf {
 public:
  ReportPdf(QIODevice* out, const QSizeF& pagePoints, int dpi);
  ~ReportPdf();
  ReportPdf(const ReportPdf&) = delete;
  ReportPdf& operator=(const ReportPdf&) = delete;

  // A text as the writer sets it: glyphs in its own fonts, positioned.
  struct Text {
    struct Run {
      int font = -1;
      double size = 0;
      QPointF start;    // the first glyph's origin, from the text's
      QByteArray show;  // the glyphs and the moves between them
      // Drawn again beside the glyphs of a font made bold by Qt, as Qt's
      // engine does; not part of the text.
      bool bolder = false;
    };
    QList<Run> runs;
    // How far its glyphs' outlines reach, from the left of the point it is
    // drawn at (left above right when it draws nothing).
    double inkLeft = std::numeric_limits<double>::max();
    double inkRight = std::numeric_limits<double>::lowest();
  };
  // The glyph runs of a laid-out text (their positions from the point the
  // layout is drawn at), taken in once.
  Text text(const QList<QGlyphRun>& glyphs, const QString& characters);

  // Starts the next page (the first too). False once writing has failed.
  bool newPage();
  void line(const QPointF& from, const QPointF& to, double width, const QColor& colour);
  // Nothing drawn outside rect from now on; a null rect lifts the clip.
  void clip(const QRectF& rect);
  QRectF clipRect() const;
  void draw(const Text& text, const QPointF& at, const QColor& colour);
  // Writes the fonts and the index. False when any writing failed.
  bool finish(const QString& title, const QString& creator);

 private:
  struct Font;
  struct Page;
  struct Packer;
  // Run on the packer's thread before it packs each page (from 0). Set by
  // the tests alone (the friend below is theirs), to make packing fail as
  // running out of memory does.
  static std::function<void(int page)> s_beforePacking;
  friend class ReportPdfFaults;
  // Written at the end, when the pages and fonts are known.
  static constexpr int kCatalogObject = 1;
  static constexpr int kPagesObject = 2;
  static constexpr int kResourcesObject = 3;
  int fontOf(const QGlyphRun& run);
  int fontOfFace(const QRawFont& raw);
  void endPage();
  // Writes the pages packed so far, in order; every page when all.
  void writePackedPages(bool all);
  void writePage(const QByteArray& packed);
  void endText();
  void colour(QByteArray& out, const QColor& c, QByteArrayView op);
  // Starts the next object, or one of the three written at the end.
  int beginObject();
  void beginObject(int object);
  void write(const QByteArray& bytes);
  // Writes the next object, a stream; returns its number.
  int writeStream(const QByteArray& data, const QByteArray& dictionary = {});
  int writePackedStream(const QByteArray& packed, const QByteArray& dictionary = {});
  void writeFont(Font& font);

  QIODevice* m_out;
  QSizeF m_pagePoints;
  int m_dpi;
  bool m_failed = false;
  qint64 m_written = 0;
  qsizetype m_contentSize = 1 << 16;  // the largest page so far
  QList<qint64> m_offsets;            // per object from 1
  QList<int> m_pages;                 // page objects
  std::unique_ptr<Page> m_page;
  // Pages are packed on a thread of their own while the next is painted.
  std::unique_ptr<Packer> m_packer;
  int m_pagesPacking = 0;
  std::vector<std::unique_ptr<Font>> m_fonts;
  std::vector<std::pair<QRawFont, int>> m_rawFonts;
  std::vector<std::pair<QColor, QByteArray>> m_colours;  // as the page sets them
};
