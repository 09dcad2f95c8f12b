#include "reports/FrmRelatorioLayouts.h"

namespace {

// Column and footer captions in one colour, the title line and a few
// detail fields in another.
const QColor kCorLegenda(0x1F, 0x3A, 0x93);
const QColor kCorDestaque(0x8B, 0x1A, 0x1A);

ReportFont fonte(const char* familia, double pontos, bool negrito = false) {
  return ReportFont{QString::fromLatin1(familia), pontos, negrito};
}

// The report header every report shares: its name and the title line.
void cabecalho(ReportLayout& r, const char* familia, const QString& nome, int alturaNome, int larguraTitulo) {
  r.reportHeader.label(QStringLiteral("Label2"), nome, {45, 0, 6075, alturaNome}, fonte(familia, 18));
  r.reportHeader
      .label(QStringLiteral("Label1"), QStringLiteral("%i"), {45, alturaNome, larguraTitulo, 300},
             fonte(familia, 12, true))
      .color(kCorDestaque);
}

ReportElement& legenda(ReportBand& b, const char* nome, const QString& texto, const QRect& onde, const ReportFont& f) {
  return b.label(QString::fromLatin1(nome), texto, onde, f).color(kCorLegenda);
}

}  // namespace

ReportLayout drpRel_Pedidos() {
  ReportLayout r(QStringLiteral("drpRel_Pedidos"));
  r.caption = QStringLiteral("Vendas");
  r.width = 7320;
  r.orientation = ReportOrientation::Portrait;

  r.reportHeader.height = 885;
  cabecalho(r, "Arial", QStringLiteral("Relatório de Pedidos"), 435, 6090);

  const ReportFont tahoma = fonte("Tahoma", 11.25);
  r.pageHeader.height = 750;
  legenda(r.pageHeader, "Label3", QStringLiteral("Pedido"), {0, 220, 900, 255}, tahoma);
  legenda(r.pageHeader, "Label4", QStringLiteral("Data Pedido"), {1000, 240, 1500, 255}, tahoma);
  legenda(r.pageHeader, "Label5", QStringLiteral("Valor Pedido"), {2500, 240, 1600, 255}, tahoma);
  legenda(r.pageHeader, "Label7", QStringLiteral("Forma Pgto."), {3900, 240, 1800, 255}, tahoma);
  legenda(r.pageHeader, "Label6", QStringLiteral("Staus"), {5900, 255, 1400, 255}, tahoma);
  r.pageHeader.rule(QStringLiteral("Shape1"), 0, 540, 7200);

  const ReportFont arial = fonte("Arial", 9.75);
  r.detail.height = 375;
  r.detail.field(QStringLiteral("Text1"), QStringLiteral("ped_Ono"), {0, 50, 900, 225}, arial).color(kCorDestaque);
  r.detail.field(QStringLiteral("Text2"), QStringLiteral("ped_Data"), {1000, 50, 1500, 225}, arial);
  r.detail.field(QStringLiteral("Text6"), QStringLiteral("ped_Total"), {2500, 50, 1600, 195}, arial,
                 ReportFormat::Currency);
  r.detail.field(QStringLiteral("Text4"), QStringLiteral("ped_Forma_Pagamento"), {3900, 60, 2500, 195}, arial);
  r.detail.field(QStringLiteral("Text3"), QStringLiteral("ped_Status"), {5900, 60, 1400, 195}, arial);

  r.pageFooter.height = 30;

  ReportBand& f = r.reportFooter;
  f.height = 1740;
  const ReportFont tahomaRodape = fonte("Tahoma", 9.75);
  f.rule(QStringLiteral("Shape2"), 0, 105, 7200);
  legenda(f, "lblFormaPagamentoTitulo", QString(), {15, 300, 3420, 255}, tahomaRodape);
  legenda(f, "lblQuantidadeTitulo", QString(), {3900, 300, 1710, 255}, tahomaRodape);
  legenda(f, "lblSomaValorTotalTitulo", QString(), {5900, 285, 1400, 255}, tahomaRodape);
  f.label(QStringLiteral("lblFormaPagamento"), QString(), {15, 600, 3420, 255}, arial).grows();
  f.label(QStringLiteral("lblQuantidade"), QString(), {3900, 600, 1380, 255}, arial).grows();
  f.label(QStringLiteral("lblSomaValorTotal"), QString(), {5895, 585, 1425, 255}, arial).grows();
  f.rule(QStringLiteral("Shape3"), 0, 1020, 7200);
  legenda(f, "Label9", QStringLiteral("Pedidos"), {0, 1200, 1020, 330}, tahoma);
  f.label(QStringLiteral("lblPedidos"), QStringLiteral("lblPedidos"), {885, 1200, 1245, 315}, fonte("Arial", 11.25));
  legenda(f, "Label8", QStringLiteral("Valor Total"), {2500, 1215, 1620, 315}, tahoma);
  f.label(QStringLiteral("lblTotal"), QStringLiteral("lblTotal"), {3735, 1215, 1800, 330}, fonte("Arial", 11.25));
  f.rule(QStringLiteral("Shape4"), 0, 1650, 7200);
  return r;
}

ReportLayout drpRel_Produtos() {
  ReportLayout r(QStringLiteral("drpRel_Produtos"));
  r.caption = QStringLiteral("Relatório - Todos Produtos");
  r.width = 14460;
  r.orientation = ReportOrientation::Landscape;

  r.reportHeader.height = 900;
  cabecalho(r, "Calibri", QStringLiteral("Relatório Todos Produtos"), 465, 6045);

  const ReportFont tahoma = fonte("Tahoma", 9.75);
  r.pageHeader.height = 720;
  legenda(r.pageHeader, "Label3", QStringLiteral("Código"), {45, 220, 975, 255}, tahoma);
  legenda(r.pageHeader, "Label4", QStringLiteral("Categoria"), {800, 225, 1470, 255}, tahoma);
  legenda(r.pageHeader, "Label5", QStringLiteral("Produto"), {2120, 225, 2155, 255}, tahoma);
  legenda(r.pageHeader, "Label7", QStringLiteral("Descrição"), {4320, 240, 2595, 255}, tahoma);
  legenda(r.pageHeader, "Label6", QStringLiteral("Preço"), {12645, 220, 1770, 255}, tahoma);
  r.pageHeader.rule(QStringLiteral("Shape1"), 60, 540, 14310);

  const ReportFont calibri = fonte("Calibri", 8.25);
  r.detail.height = 315;
  r.detail.field(QStringLiteral("Text1"), QStringLiteral("pro_ID"), {45, 50, 705, 225}, calibri);
  r.detail.field(QStringLiteral("Text2"), QStringLiteral("pro_Categoria"), {800, 50, 1255, 225}, calibri);
  r.detail.field(QStringLiteral("Text6"), QStringLiteral("pro_Produto"), {2120, 50, 2160, 195}, calibri)
      .color(kCorDestaque);
  r.detail.field(QStringLiteral("Text3"), QStringLiteral("pro_Descricao"), {4320, 45, 7950, 195}, calibri);
  r.detail.field(QStringLiteral("Text5"), QStringLiteral("pro_Preco"), {12630, 50, 1770, 195}, calibri,
                 ReportFormat::Currency);

  r.pageFooter.height = 600;
  r.reportFooter.height = 915;
  return r;
}

ReportLayout drpRel_Clientes() {
  ReportLayout r(QStringLiteral("drpRel_Clientes"));
  r.caption = QStringLiteral("Relatório - Todos Clientes");
  r.width = 14790;
  r.orientation = ReportOrientation::Landscape;

  r.reportHeader.height = 900;
  cabecalho(r, "Calibri", QStringLiteral("Relatório Todos Clientes"), 465, 6105);

  const ReportFont tahoma = fonte("Tahoma", 9.75);
  r.pageHeader.height = 720;
  legenda(r.pageHeader, "Label3", QStringLiteral("Codigo"), {45, 220, 870, 255}, tahoma);
  legenda(r.pageHeader, "Label4", QStringLiteral("Telefone"), {800, 220, 1135, 255}, tahoma);
  legenda(r.pageHeader, "Label5", QStringLiteral("Nome"), {1950, 220, 1185, 255}, tahoma);
  legenda(r.pageHeader, "Label6", QStringLiteral("Endereço"), {4260, 220, 3525, 255}, tahoma);
  legenda(r.pageHeader, "Label7", QStringLiteral("Número"), {7845, 220, 810, 255}, tahoma);
  legenda(r.pageHeader, "Label8", QStringLiteral("Complemento"), {8730, 220, 1320, 255}, tahoma);
  legenda(r.pageHeader, "Label9", QStringLiteral("Bairro"), {10140, 220, 1095, 255}, tahoma);
  legenda(r.pageHeader, "Label10", QStringLiteral("Cidade"), {11775, 220, 1560, 255}, tahoma);
  legenda(r.pageHeader, "Label11", QStringLiteral("Data Nasc."), {13935, 225, 825, 255}, tahoma);
  r.pageHeader.rule(QStringLiteral("Shape1"), 60, 540, 14565);

  const ReportFont calibri = fonte("Calibri", 8.25);
  ReportBand& d = r.detail;
  d.height = 360;
  d.field(QStringLiteral("Text1"), QStringLiteral("cli_Id"), {45, 60, 705, 220}, calibri);
  d.field(QStringLiteral("Text2"), QStringLiteral("cli_Telefone"), {800, 60, 1105, 220}, calibri);
  d.field(QStringLiteral("Text6"), QStringLiteral("cli_Nome"), {1950, 60, 2385, 225}, calibri).color(kCorDestaque);
  d.field(QStringLiteral("Text5"), QStringLiteral("cli_Tipo"), {4365, 60, 750, 220}, calibri);
  d.field(QStringLiteral("Text7"), QStringLiteral("cli_Logradouro"), {5130, 60, 2685, 220}, calibri);
  d.field(QStringLiteral("Text9"), QStringLiteral("cli_Numero"), {7875, 60, 810, 220}, calibri);
  d.field(QStringLiteral("Text3"), QStringLiteral("cli_Complemento"), {8745, 60, 1560, 220}, calibri);
  d.field(QStringLiteral("Text4"), QStringLiteral("cli_Bairro"), {10380, 60, 1215, 220}, calibri);
  d.field(QStringLiteral("Text8"), QStringLiteral("cli_Cidade"), {11790, 60, 2175, 220}, calibri);
  d.field(QStringLiteral("Text10"), QStringLiteral("cli_Data_Nasc"), {13995, 60, 750, 220}, calibri);

  r.pageFooter.height = 600;
  r.reportFooter.height = 915;
  return r;
}

ReportLayout drpRel_Forma_Pagamento() {
  ReportLayout r(QStringLiteral("drpRel_Forma_Pagamento"));
  r.caption = QStringLiteral("Forma de Pagamento");
  r.width = 7470;
  r.orientation = ReportOrientation::Portrait;

  r.reportHeader.height = 1140;
  cabecalho(r, "Calibri", QStringLiteral("Relatório de Forma de Pagamento"), 435, 6090);
  r.reportHeader.label(QStringLiteral("lblPeriodo"), QStringLiteral("Periodo"), {60, 750, 6090, 300},
                       fonte("Calibri", 12, true));

  const ReportFont tahoma = fonte("Tahoma", 11.25);
  r.pageHeader.height = 750;
  r.pageHeader.rule(QStringLiteral("Shape1"), 0, 540, 7320);
  legenda(r.pageHeader, "Label3", QStringLiteral("Forma de Pagamento"), {0, 220, 2655, 255}, tahoma);
  legenda(r.pageHeader, "Label4", QStringLiteral("Valor"), {2940, 225, 1275, 255}, tahoma).align(ReportAlign::Right);

  const ReportFont calibri = fonte("Calibri", 9.75);
  r.detail.height = 330;
  r.detail.field(QStringLiteral("Text1"), QStringLiteral("ped_forma_pagamento"), {0, 45, 2625, 225}, calibri,
                 ReportFormat::Currency);
  r.detail
      .field(QStringLiteral("Text2"), QStringLiteral("somadeped_Total"), {2910, 15, 1305, 225}, calibri,
             ReportFormat::Currency)
      .align(ReportAlign::Right);

  r.pageFooter.height = 360;

  ReportBand& f = r.reportFooter;
  f.height = 765;
  legenda(f, "Label8", QStringLiteral("Total"), {2040, 150, 750, 360}, fonte("Tahoma", 14.25));
  f.rule(QStringLiteral("Shape2"), 15, 135, 7320);
  f.sum(QStringLiteral("Function1"), QStringLiteral("SomaDePed_Total"), {2970, 255, 1245, 240}, {},
        ReportFormat::Currency)
      .align(ReportAlign::Right);
  return r;
}

ReportLayout drpRel_Entregador() {
  ReportLayout r(QStringLiteral("drpRel_Entregador"));
  r.caption = QStringLiteral("Entregador");
  r.width = 7905;
  r.orientation = ReportOrientation::Portrait;

  r.reportHeader.height = 1140;
  cabecalho(r, "Calibri", QStringLiteral("Relatório de Entregador"), 435, 6090);
  r.reportHeader.label(QStringLiteral("lblPeriodo"), QStringLiteral("Periodo"), {60, 750, 6090, 300},
                       fonte("Calibri", 12, true));

  const ReportFont tahoma = fonte("Tahoma", 11.25);
  r.pageHeader.height = 750;
  r.pageHeader.rule(QStringLiteral("Shape1"), 0, 540, 7710);
  legenda(r.pageHeader, "Label3", QStringLiteral("Entregador"), {0, 220, 2865, 255}, tahoma);
  legenda(r.pageHeader, "Label6", QStringLiteral("N. Pedido"), {3015, 270, 1275, 255}, tahoma);
  legenda(r.pageHeader, "Label4", QStringLiteral("Status"), {4515, 270, 1275, 255}, tahoma);
  legenda(r.pageHeader, "Label5", QStringLiteral("Valor"), {6165, 255, 1275, 255}, tahoma);

  const ReportFont calibri = fonte("Calibri", 9.75);
  r.detail.height = 330;
  r.detail.field(QStringLiteral("Text1"), QStringLiteral("ped_Entregador"), {0, 45, 2880, 225}, calibri)
      .color(kCorDestaque);
  r.detail.field(QStringLiteral("Text3"), QStringLiteral("ped_Ono"), {3000, 30, 1305, 225}, calibri);
  r.detail.field(QStringLiteral("Text2"), QStringLiteral("Ped_Status"), {4500, 15, 1320, 225}, calibri);
  r.detail.field(QStringLiteral("Text4"), QStringLiteral("Ped_Total"), {6195, 45, 1095, 225}, calibri,
                 ReportFormat::Currency);

  r.pageFooter.height = 360;

  ReportBand& f = r.reportFooter;
  f.height = 765;
  legenda(f, "Label8", QStringLiteral("Total"), {0, 210, 750, 360}, fonte("Tahoma", 14.25));
  f.rule(QStringLiteral("Shape2"), 15, 135, 7710);
  f.sum(QStringLiteral("Function1"), QStringLiteral("Ped_Total"), {930, 210, 1965, 345}, fonte("Arial", 12),
        ReportFormat::Currency);
  return r;
}

ReportLayout drpRel_Venda_Categoria() {
  ReportLayout r(QStringLiteral("drpRel_Venda_Categoria"));
  r.caption = QStringLiteral("Produtos Vendidos");
  r.width = 7320;
  r.orientation = ReportOrientation::Portrait;

  r.reportHeader.height = 1440;
  cabecalho(r, "Calibri", QStringLiteral("Relatório de Produtos Vendidos"), 435, 6090);
  r.reportHeader.label(QStringLiteral("lblCategoria"), QString(), {60, 750, 6090, 300}, fonte("Calibri", 12, true));
  r.reportHeader.label(QStringLiteral("lblPeriodo"), QString(), {60, 1050, 6090, 300}, fonte("Calibri", 12, true));

  const ReportFont tahoma = fonte("Tahoma", 11.25);
  r.pageHeader.height = 750;
  legenda(r.pageHeader, "Label3", QStringLiteral("Produto"), {0, 220, 4000, 255}, tahoma);
  legenda(r.pageHeader, "Label4", QStringLiteral("Quantidade"), {4100, 220, 1300, 255}, tahoma)
      .align(ReportAlign::Right);
  legenda(r.pageHeader, "Label5", QStringLiteral("Valor"), {5600, 220, 1600, 255}, tahoma).align(ReportAlign::Right);
  r.pageHeader.rule(QStringLiteral("Shape1"), 0, 540, 7200);

  const ReportFont calibri = fonte("Calibri", 9.75);
  const ReportFont calibriNegrito = fonte("Calibri", 9.75, true);
  ReportGroup& g = r.addGroup(QStringLiteral("ite_cat"));
  g.header.height = 360;
  g.header
      .field(QStringLiteral("txtCategoria"), QStringLiteral("ite_cat"), {0, 60, 7200, 270}, fonte("Calibri", 11, true))
      .color(kCorDestaque);
  g.footer.height = 420;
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
  r.detail.field(QStringLiteral("Text1"), QStringLiteral("ite_Nome"), {300, 30, 3700, 225}, calibri);
  r.detail.field(QStringLiteral("Text2"), QStringLiteral("Quantidade"), {4100, 30, 1300, 225}, calibri)
      .align(ReportAlign::Right);
  r.detail
      .field(QStringLiteral("Text3"), QStringLiteral("Total"), {5600, 30, 1600, 225}, calibri, ReportFormat::Currency)
      .align(ReportAlign::Right);

  r.pageFooter.height = 360;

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
