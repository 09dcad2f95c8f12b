/*
 * Implements the layout model. Bands add elements through small builders that share one maker, and
 * the layout finds bands and labels by name so windows can set captions at run time. It also lists
 * its bands in printing order, merges an element's font with the report's, and splits text into
 * printed lines. band(), and through it setCaption, searches the list from bands(), so group bands
 * are found too.
 */
#include "reports/engine/ReportLayout.h"

namespace {
ReportElement make(ReportElement::Kind kind, const QString& name, const QRect& rect, const ReportFont& font) {
  ReportElement e;
  e.kind = kind;
  e.name = name;
  e.rect = rect;
  e.font = font;
  return e;
}
}  // namespace

ReportElement& ReportBand::add(const ReportElement& e) {
  elements.append(e);
  // The reference points into the list; a later append may move the elements, so it is meant for
  // chaining before the next add.
  return elements.last();
}

ReportElement& ReportBand::label(const QString& name, const QString& caption, const QRect& rect,
                                 const ReportFont& font) {
  ReportElement e = make(ReportElement::Kind::Label, name, rect, font);
  e.caption = caption;
  return add(e);
}

ReportElement& ReportBand::field(const QString& name, const QString& field, const QRect& rect, const ReportFont& font,
                                 ReportFormat format) {
  ReportElement e = make(ReportElement::Kind::Field, name, rect, font);
  e.field = field;
  e.format = format;
  return add(e);
}

ReportElement& ReportBand::rule(const QString& name, int left, int top, int width) {
  // A rule's rect has height 0 and the empty font; only left, top and width are set from the
  // arguments.
  return add(make(ReportElement::Kind::Rule, name, QRect(left, top, width, 0), {}));
}

ReportElement& ReportBand::sum(const QString& name, const QString& field, const QRect& rect, const ReportFont& font,
                               ReportFormat format) {
  ReportElement e = make(ReportElement::Kind::Sum, name, rect, font);
  e.field = field;
  e.format = format;
  return add(e);
}

ReportElement& ReportBand::count(const QString& name, const QString& field, const QRect& rect, const ReportFont& font) {
  ReportElement e = make(ReportElement::Kind::Count, name, rect, font);
  e.field = field;
  return add(e);
}

ReportElement* ReportBand::element(const QString& n) {
  // First match by exact name; a later element with the same name in the band is never found.
  for (ReportElement& e : elements)
    if (e.name == n) return &e;
  return nullptr;
}

const ReportElement* ReportBand::element(const QString& n) const {
  for (const ReportElement& e : elements)
    if (e.name == n) return &e;
  return nullptr;
}

ReportLayout::ReportLayout(const QString& n) : name(n) {}

ReportGroup& ReportLayout::addGroup(const QString& field) {
  ReportGroup g;
  g.field = field;
  // Numbered by position: the first group gets GroupHeader1 and GroupFooter1, the third
  // GroupHeader3 and GroupFooter3.
  const QString n = QString::number(groups.size() + 1);
  g.header.name = QStringLiteral("GroupHeader") + n;
  g.footer.name = QStringLiteral("GroupFooter") + n;
  groups.append(g);
  // A reference into groups, which a later addGroup may move.
  return groups.last();
}

bool ReportLayout::setOrientation(int value) {
  // Any other value leaves the orientation as it was.
  if (value != 1 && value != 2) return false;
  orientation = value == 1 ? ReportOrientation::Portrait : ReportOrientation::Landscape;
  return true;
}

bool ReportLayout::setCaption(const QString& bandName, const QString& elementName, const QString& caption) {
  ReportBand* b = band(bandName);
  ReportElement* e = b ? b->element(elementName) : nullptr;
  // Fails for a missing band, a missing element, or an element that is a field, sum, count or
  // rule.
  if (!e || e->kind != ReportElement::Kind::Label) return false;
  e->caption = caption;
  return true;
}

ReportBand* ReportLayout::band(const QString& n) {
  // Delegates to the const search and casts the result back, so both overloads share one lookup.
  return const_cast<ReportBand*>(static_cast<const ReportLayout*>(this)->band(n));
}

const ReportBand* ReportLayout::band(const QString& n) const {
  for (const ReportBand* b : bands())
    if (b->name == n) return b;
  return nullptr;
}

QList<const ReportBand*> ReportLayout::bands() const {
  // Pointers into this layout's own bands and groups, valid only while the layout and its groups
  // list stay unchanged.
  QList<const ReportBand*> out{&reportHeader, &pageHeader};
  for (const ReportGroup& g : groups) out.append(&g.header);
  out.append(&detail);
  // Footers come in reverse: with groups A then B the order is header A, header B, detail, footer
  // B, footer A.
  for (auto g = groups.crbegin(); g != groups.crend(); ++g) out.append(&g->footer);
  out.append(&pageFooter);
  out.append(&reportFooter);
  return out;
}

ReportFont ReportLayout::fontOf(const ReportElement& e) const {
  // An element with both a family and a positive size keeps its own font whole, bold included.
  // Otherwise each missing part comes from the report font, and bold is on if either font has it.
  // For example, {"", 0, true} over Arial 8.25 gives Arial 8.25 bold.
  if (e.font.family.isEmpty() || e.font.pointSize <= 0) {
    ReportFont f = font;
    if (!e.font.family.isEmpty()) f.family = e.font.family;
    if (e.font.pointSize > 0) f.pointSize = e.font.pointSize;
    f.bold = e.font.bold || font.bold;
    return f;
  }
  return e.font;
}

QStringList reportLines(const QString& text) {
  // Empty text gives one empty line rather than an empty list.
  if (text.isEmpty()) return {QString()};
  QString t = text;
  // CR LF is replaced before lone CR; the other order would turn each CR LF into two breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  // Only one trailing break is dropped: "a\n\n" gives "a" and an empty line.
  if (t.endsWith(u'\n')) t.chop(1);
  return t.split(u'\n');
}
