/*
 * Builds each printed report's layout as data, one function per report, each returning a fresh
 * ReportLayout. novo makes the header every report shares: the name, and a coloured line under it.
 * Each function then sets the page-header captions, the detail fields bound to column names, and
 * footers with rules, labels and sums. Rectangles are {x, y, width, height} in the layout's units,
 * and each caption stands at roughly the x of the field it heads. The lblPeriodo text is filled
 * later by FrmRelatorio::geraComPeriodo through setCaption.
 */
#include "reports/FrmRelatorioLayouts.h"

#include <initializer_list>

namespace {

// Column and footer captions in one colour, the title line and a few
// detail fields in another.
const QColor kCorLegenda(0x1F, 0x3A, 0x93);
// kCorDestaque marks the second header line, fields with destaque set, and the category heading.
// kCorLegenda colours every caption made through legenda.
const QColor kCorDestaque(0x8B, 0x1A, 0x1A);

// Bold is off unless asked for; the family name is read as Latin-1.
ReportFont fonte(const char* familia, double pontos, bool negrito = false) {
  return ReportFont{QString::fromLatin1(familia), pontos, negrito};
}

// A fresh report with the header every report shares: its name and the
// title line.
ReportLayout novo(const char* nome, const QString& caption, int largura, ReportOrientation orientacao,
                  int alturaCabecalho, const char* familia, const QString& titulo, int alturaNome, int larguraTitulo) {
  // The title label is 6075 wide in every report. The second label starts at alturaNome, right
  // under the title: with 435 it spans 435 to 735, which leaves room for a period line at 750.
  ReportLayout r(QString::fromLatin1(nome));
  r.caption = caption;
  r.width = largura;
  r.orientation = orientacao;
  r.reportHeader.height = alturaCabecalho;
  r.reportHeader.label(QStringLiteral("Label2"), titulo, {45, 0, 6075, alturaNome}, fonte(familia, 18));
  r.reportHeader
      .label(QStringLiteral("Label1"), QStringLiteral("%i"), {45, alturaNome, larguraTitulo, 300},
             fonte(familia, 12, true))
      .color(kCorDestaque);
  return r;
}

// Returns the element so callers can chain align or other settings.
ReportElement& legenda(ReportBand& b, const char* nome, const QString& texto, const QRect& onde, const ReportFont& f) {
  return b.label(QString::fromLatin1(nome), texto, onde, f).color(kCorLegenda);
}

// One column caption or detail field of a band, in the order they stand.
struct Item {
  const char* nome;
  const char* texto;  // the caption, or the field's column
  QRect onde;
  // Entries give only a name, a text and a place. General format, left alignment and no highlight
  // are the defaults.
  ReportFormat formato = ReportFormat::General;
  ReportAlign alinhamento = ReportAlign::Left;
  bool destaque = false;
};

// Captions use only each item's alignment; formato and destaque are ignored here.
void legendas(ReportBand& b, const ReportFont& f, std::initializer_list<Item> itens) {
  for (const Item& i : itens) legenda(b, i.nome, QString::fromUtf8(i.texto), i.onde, f).align(i.alinhamento);
}

// Each field is bound to the column named in texto and takes the item's format and alignment.
// destaque adds the highlight colour.
void campos(ReportBand& b, const ReportFont& f, std::initializer_list<Item> itens) {
  for (const Item& i : itens) {
    ReportElement& e =
        b.field(QString::fromLatin1(i.nome), QString::fromLatin1(i.texto), i.onde, f, i.formato).align(i.alinhamento);
    if (i.destaque) e.color(kCorDestaque);
  }
}

// Short names keep each entry in the item lists to one line.
constexpr ReportFormat kMoeda = ReportFormat::Currency;
constexpr ReportFormat kGeral = ReportFormat::General;
constexpr ReportAlign kEsquerda = ReportAlign::Left;
constexpr ReportAlign kDireita = ReportAlign::Right;

// The line under the title that says which period the report covers.
void linhaPeriodo(ReportLayout& r) {
  // The text "Periodo" is a placeholder that geraComPeriodo replaces through setCaption. At y 750
  // and 300 high, the line ends at 1050, which is why the reports that use it pass a header height
  // of 1140.
  r.reportHeader.label(QStringLiteral("lblPeriodo"), QStringLiteral("Periodo"), {60, 750, 6090, 300},
                       fonte("Calibri", 12, true));
}

}  // namespace

ReportLayout drpRel_Pedidos() {
  // There is no period line here, so the header height of 885 only has to hold the title and the
  // second line, which ends at 735.
  ReportLayout r = novo("drpRel_Pedidos", QStringLiteral("Vendas"), 7320, ReportOrientation::Portrait, 885, "Arial",
                        QStringLiteral("Relatório de Pedidos"), 435, 6090);

  const ReportFont tahoma = fonte("Tahoma", 11.25);
  r.pageHeader.height = 750;
  // The caption x positions match the detail fields below: 0, 1000, 2500, 3900 and 5900.
  legendas(r.pageHeader, tahoma,
           {{"Label3", "Pedido", {0, 220, 900, 255}},
            {"Label4", "Data Pedido", {1000, 240, 1500, 255}},
            {"Label5", "Valor Pedido", {2500, 240, 1600, 255}},
            {"Label7", "Forma Pgto.", {3900, 240, 1800, 255}},
            {"Label6", "Staus", {5900, 255, 1400, 255}}});
  // The rule sits at 540, under the captions, which end by 510.
  r.pageHeader.rule(QStringLiteral("Shape1"), 0, 540, 7200);

  const ReportFont arial = fonte("Arial", 9.75);
  r.detail.height = 375;
  // The order number is highlighted, and the total prints as currency.
  campos(r.detail, arial,
         {{"Text1", "ped_Ono", {0, 50, 900, 225}, kGeral, kEsquerda, true},
          {"Text2", "ped_Data", {1000, 50, 1500, 225}},
          {"Text6", "ped_Total", {2500, 50, 1600, 195}, kMoeda},
          {"Text4", "ped_Forma_Pagamento", {3900, 60, 2500, 195}},
          {"Text3", "ped_Status", {5900, 60, 1400, 195}}});

  // A page footer 30 high leaves almost no space at the bottom of each page.
  r.pageFooter.height = 30;

  ReportBand& f = r.reportFooter;
  // The footer's three rules at 105, 1020 and 1650 all lie inside its height of 1740. They frame
  // the per-payment block and the totals line.
  f.height = 1740;
  const ReportFont tahomaRodape = fonte("Tahoma", 9.75);
  f.rule(QStringLiteral("Shape2"), 0, 105, 7200);
  // These caption and value labels start empty. The value labels grow to fit whatever text they
  // are given.
  legenda(f, "lblFormaPagamentoTitulo", QString(), {15, 300, 3420, 255}, tahomaRodape);
  legenda(f, "lblQuantidadeTitulo", QString(), {3900, 300, 1710, 255}, tahomaRodape);
  legenda(f, "lblSomaValorTotalTitulo", QString(), {5900, 285, 1400, 255}, tahomaRodape);
  f.label(QStringLiteral("lblFormaPagamento"), QString(), {15, 600, 3420, 255}, arial).grows();
  f.label(QStringLiteral("lblQuantidade"), QString(), {3900, 600, 1380, 255}, arial).grows();
  f.label(QStringLiteral("lblSomaValorTotal"), QString(), {5895, 585, 1425, 255}, arial).grows();
  f.rule(QStringLiteral("Shape3"), 0, 1020, 7200);
  legenda(f, "Label9", QStringLiteral("Pedidos"), {0, 1200, 1020, 330}, tahoma);
  // lblPedidos and lblTotal carry their own names as their laid-out text.
  f.label(QStringLiteral("lblPedidos"), QStringLiteral("lblPedidos"), {885, 1200, 1245, 315}, fonte("Arial", 11.25));
  legenda(f, "Label8", QStringLiteral("Valor Total"), {2500, 1215, 1620, 315}, tahoma);
  f.label(QStringLiteral("lblTotal"), QStringLiteral("lblTotal"), {3735, 1215, 1800, 330}, fonte("Arial", 11.25));
  f.rule(QStringLiteral("Shape4"), 0, 1650, 7200);
  return r;
}

ReportLayout drpRel_Produtos() {
  // Landscape and 14460 wide; the rule starting at 60 runs 14310, to 14370, just inside that
  // width.
  ReportLayout r =
      novo("drpRel_Produtos", QStringLiteral("Relatório - Todos Produtos"), 14460, ReportOrientation::Landscape, 900,
           "Calibri", QStringLiteral("Relatório Todos Produtos"), 465, 6045);

  r.pageHeader.height = 720;
  legendas(r.pageHeader, fonte("Tahoma", 9.75),
           {{"Label3", "Código", {45, 220, 975, 255}},
            {"Label4", "Categoria", {800, 225, 1470, 255}},
            {"Label5", "Produto", {2120, 225, 2155, 255}},
            {"Label7", "Descrição", {4320, 240, 2595, 255}},
            {"Label6", "Preço", {12645, 220, 1770, 255}}});
  r.pageHeader.rule(QStringLiteral("Shape1"), 60, 540, 14310);

  r.detail.height = 315;
  // The description field is the widest, 7950 from 4320 to 12270, and stops before the price at
  // 12630. The product name is highlighted, and the price prints as currency.
  campos(r.detail, fonte("Calibri", 8.25),
         {{"Text1", "pro_ID", {45, 50, 705, 225}},
          {"Text2", "pro_Categoria", {800, 50, 1255, 225}},
          {"Text6", "pro_Produto", {2120, 50, 2160, 195}, kGeral, kEsquerda, true},
          {"Text3", "pro_Descricao", {4320, 45, 7950, 195}},
          {"Text5", "pro_Preco", {12630, 50, 1770, 195}, kMoeda}});

  r.pageFooter.height = 600;
  r.reportFooter.height = 915;
  return r;
}

ReportLayout drpRel_Clientes() {
  // Clientes has ten detail fields but nine captions. "Endereço" starts at 4260 and spans 3525,
  // over both cli_Tipo at 4365 and cli_Logradouro, which ends at 7815.
  ReportLayout r =
      novo("drpRel_Clientes", QStringLiteral("Relatório - Todos Clientes"), 14790, ReportOrientation::Landscape, 900,
           "Calibri", QStringLiteral("Relatório Todos Clientes"), 465, 6105);

  r.pageHeader.height = 720;
  legendas(r.pageHeader, fonte("Tahoma", 9.75),
           {{"Label3", "Codigo", {45, 220, 870, 255}},
            {"Label4", "Telefone", {800, 220, 1135, 255}},
            {"Label5", "Nome", {1950, 220, 1185, 255}},
            {"Label6", "Endereço", {4260, 220, 3525, 255}},
            {"Label7", "Número", {7845, 220, 810, 255}},
            {"Label8", "Complemento", {8730, 220, 1320, 255}},
            {"Label9", "Bairro", {10140, 220, 1095, 255}},
            {"Label10", "Cidade", {11775, 220, 1560, 255}},
            {"Label11", "Data Nasc.", {13935, 225, 825, 255}}});
  // The rule runs from 60 to 14625, inside the width of 14790.
  r.pageHeader.rule(QStringLiteral("Shape1"), 60, 540, 14565);

  r.detail.height = 360;
  campos(r.detail, fonte("Calibri", 8.25),
         {{"Text1", "cli_Id", {45, 60, 705, 220}},
          {"Text2", "cli_Telefone", {800, 60, 1105, 220}},
          {"Text6", "cli_Nome", {1950, 60, 2385, 225}, kGeral, kEsquerda, true},
          {"Text5", "cli_Tipo", {4365, 60, 750, 220}},
          {"Text7", "cli_Logradouro", {5130, 60, 2685, 220}},
          {"Text9", "cli_Numero", {7875, 60, 810, 220}},
          {"Text3", "cli_Complemento", {8745, 60, 1560, 220}},
          {"Text4", "cli_Bairro", {10380, 60, 1215, 220}},
          {"Text8", "cli_Cidade", {11790, 60, 2175, 220}},
          {"Text10", "cli_Data_Nasc", {13995, 60, 750, 220}}});

  // The page footer and report footer keep their heights but hold nothing in this layout.
  r.pageFooter.height = 600;
  r.reportFooter.height = 915;
  return r;
}

ReportLayout drpRel_Forma_Pagamento() {
  // Portrait with a period line, so the header is 1140 high.
  ReportLayout r =
      novo("drpRel_Forma_Pagamento", QStringLiteral("Forma de Pagamento"), 7470, ReportOrientation::Portrait, 1140,
           "Calibri", QStringLiteral("Relatório de Forma de Pagamento"), 435, 6090);
  linhaPeriodo(r);

  r.pageHeader.height = 750;
  r.pageHeader.rule(QStringLiteral("Shape1"), 0, 540, 7320);
  legendas(r.pageHeader, fonte("Tahoma", 11.25),
           {{"Label3", "Forma de Pagamento", {0, 220, 2655, 255}},
            {"Label4", "Valor", {2940, 225, 1275, 255}, kGeral, kDireita}});

  r.detail.height = 330;
  // Both detail fields are 225 high in a detail band of 330. The second is right-aligned, like the
  // "Valor" caption above it.
  campos(r.detail, fonte("Calibri", 9.75),
         {{"Text1", "ped_forma_pagamento", {0, 45, 2625, 225}, kMoeda},
          {"Text2", "somadeped_Total", {2910, 15, 1305, 225}, kMoeda, kDireita}});

  r.pageFooter.height = 360;

  ReportBand& f = r.reportFooter;
  f.height = 765;
  legenda(f, "Label8", QStringLiteral("Total"), {2040, 150, 750, 360}, fonte("Tahoma", 14.25));
  f.rule(QStringLiteral("Shape2"), 15, 135, 7320);
  // The total sums SomaDePed_Total over the whole report. The empty braces give a
  // default-constructed font, and the total is right-aligned under the value column.
  f.sum(QStringLiteral("Function1"), QStringLiteral("SomaDePed_Total"), {2970, 255, 1245, 240}, {},
        ReportFormat::Currency)
      .align(ReportAlign::Right);
  return r;
}

ReportLayout drpRel_Entregador() {
  // Same frame as Forma de Pagamento, but 7905 wide with four columns, and the total of Ped_Total
  // sits under the name column.
  ReportLayout r = novo("drpRel_Entregador", QStringLiteral("Entregador"), 7905, ReportOrientation::Portrait, 1140,
                        "Calibri", QStringLiteral("Relatório de Entregador"), 435, 6090);
  linhaPeriodo(r);

  r.pageHeader.height = 750;
  r.pageHeader.rule(QStringLiteral("Shape1"), 0, 540, 7710);
  legendas(r.pageHeader, fonte("Tahoma", 11.25),
           {{"Label3", "Entregador", {0, 220, 2865, 255}},
            {"Label6", "N. Pedido", {3015, 270, 1275, 255}},
            {"Label4", "Status", {4515, 270, 1275, 255}},
            {"Label5", "Valor", {6165, 255, 1275, 255}}});

  r.detail.height = 330;
  // The courier's name is highlighted, and the value prints as currency.
  campos(r.detail, fonte("Calibri", 9.75),
         {{"Text1", "ped_Entregador", {0, 45, 2880, 225}, kGeral, kEsquerda, true},
          {"Text3", "ped_Ono", {3000, 30, 1305, 225}},
          {"Text2", "Ped_Status", {4500, 15, 1320, 225}},
          {"Text4", "Ped_Total", {6195, 45, 1095, 225}, kMoeda}});

  r.pageFooter.height = 360;

  ReportBand& f = r.reportFooter;
  f.height = 765;
  legenda(f, "Label8", QStringLiteral("Total"), {0, 210, 750, 360}, fonte("Tahoma", 14.25));
  f.rule(QStringLiteral("Shape2"), 15, 135, 7710);
  // The grand total sits at x 930, beside the "Total" caption at 0, in 12-point Arial.
  f.sum(QStringLiteral("Function1"), QStringLiteral("Ped_Total"), {930, 210, 1965, 345}, fonte("Arial", 12),
        ReportFormat::Currency);
  return r;
}

ReportLayout drpRel_Venda_Categoria() {
  // The header is 1440 high to hold two lines under the title: lblCategoria at 750 and lblPeriodo
  // at 1050, which ends at 1350. Both start empty.
  ReportLayout r =
      novo("drpRel_Venda_Categoria", QStringLiteral("Produtos Vendidos"), 7320, ReportOrientation::Portrait, 1440,
           "Calibri", QStringLiteral("Relatório de Produtos Vendidos"), 435, 6090);
  r.reportHeader.label(QStringLiteral("lblCategoria"), QString(), {60, 750, 6090, 300}, fonte("Calibri", 12, true));
  r.reportHeader.label(QStringLiteral("lblPeriodo"), QString(), {60, 1050, 6090, 300}, fonte("Calibri", 12, true));

  r.pageHeader.height = 750;
  legendas(r.pageHeader, fonte("Tahoma", 11.25),
           {{"Label3", "Produto", {0, 220, 4000, 255}},
            {"Label4", "Quantidade", {4100, 220, 1300, 255}, kGeral, kDireita},
            {"Label5", "Valor", {5600, 220, 1600, 255}, kGeral, kDireita}});
  r.pageHeader.rule(QStringLiteral("Shape1"), 0, 540, 7200);

  const ReportFont calibriNegrito = fonte("Calibri", 9.75, true);
  // One group on ite_cat. Its header prints the category in the highlight colour, and its footer
  // sums Quantidade and Total for that category, while the report footer sums them over all rows.
  ReportGroup& g = r.addGroup(QStringLiteral("ite_cat"));
  g.header.height = 360;
  g.header
      .field(QStringLiteral("txtCategoria"), QStringLiteral("ite_cat"), {0, 60, 7200, 270}, fonte("Calibri", 11, true))
      .color(kCorDestaque);
  g.footer.height = 420;
  // The short rule spans 4100 to 7200, covering only the two sum columns.
  g.footer.rule(QStringLiteral("Shape5"), 4100, 30, 3100);
  legenda(g.footer, "lblTotalCategoria", QStringLiteral("Total da categoria"), {1500, 75, 2500, 255}, calibriNegrito);
  g.footer
      .sum(QStringLiteral("fnQuantidadeCategoria"), QStringLiteral("Quantidade"), {4100, 75, 1300, 255}, calibriNegrito)
      .align(ReportAlign::Right);
  g.footer
      .sum(QStringLiteral("fnTotalCategoria"), QStringLiteral("Total"), {5600, 75, 1600, 255}, calibriNegrito,
           ReportFormat::Currency)
      .align(ReportAlign::Right);

  r.detail.height = 300;
  // Product names are indented to 300, so they stand under the category heading at 0.
  campos(r.detail, fonte("Calibri", 9.75),
         {{"Text1", "ite_Nome", {300, 30, 3700, 225}},
          {"Text2", "Quantidade", {4100, 30, 1300, 225}, kGeral, kDireita},
          {"Text3", "Total", {5600, 30, 1600, 225}, kMoeda, kDireita}});
  // Names of several flavours run long: they go on as many lines as they need.
  r.detail.element(QStringLiteral("Text1"))->wraps();

  r.pageFooter.height = 360;

  // The report footer repeats the two sums over all rows, in the same columns as the group sums,
  // in 12-point Arial.
  ReportBand& f = r.reportFooter;
  f.height = 765;
  f.rule(QStringLiteral("Shape2"), 0, 135, 7200);
  legenda(f, "Label8", QStringLiteral("Total"), {0, 210, 1500, 360}, fonte("Tahoma", 14.25));
  f.sum(QStringLiteral("Function1"), QStringLiteral("Quantidade"), {4100, 255, 1300, 300}, fonte("Arial", 12))
      .align(ReportAlign::Right);
  f.sum(QStringLiteral("Function2"), QStringLiteral("Total"), {5600, 255, 1600, 300}, fonte("Arial", 12),
        ReportFormat::Currency)
      .align(ReportAlign::Right);
  return r;
}
