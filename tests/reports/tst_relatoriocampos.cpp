#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QtTest>

#include "reports/FrmRelatorioLayouts.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportPrinter.h"
#include "tests/common/TestSupport.h"

// Every report drawn with the fonts this machine has: no field loses a
// character, whatever font stands in for the one its box was drawn for.
// The page is painted on a device that records each piece of text the
// painter lays out, where it starts, how wide it is and the clip it is
// drawn under (a field is clipped to the sides of its box).
//
// Before, a field's text was cut at its box's sides: "Data Nasc." printed
// "Data Nas", a birth date lost the last digit of its year, long product
// names lost their end; where the design lets two boxes overlap, one text
// ran into the next.

namespace {

struct Pedaco {
  QString texto;
  double x = 0;
  double largura = 0;
  double topo = 0;  // from the top of its letters to the bottom
  double base = 0;
  double linhaBase = 0;  // the baseline
  double tamanho = 0;    // points
  bool recortado = false;
  QRectF recorte;
  QFont fonte;
};

class Gravador : public QPaintEngine {
 public:
  Gravador() : QPaintEngine(QPaintEngine::AllFeatures) {}
  QList<Pedaco> pedacos;

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  void updateState(const QPaintEngineState& s) override {
    if (s.state() & QPaintEngine::DirtyClipPath) {
      m_recorte = s.clipPath().boundingRect();
      m_recortado = s.clipOperation() != Qt::NoClip;
    }
    if (s.state() & QPaintEngine::DirtyClipRegion) {
      m_recorte = QRectF(s.clipRegion().boundingRect());
      m_recortado = s.clipOperation() != Qt::NoClip;
    }
    if (s.state() & QPaintEngine::DirtyClipEnabled) m_recortado = s.isClipEnabled();
  }
  void drawTextItem(const QPointF& p, const QTextItem& ti) override {
    pedacos.append({ti.text(), p.x(), ti.width(), p.y() - ti.ascent(), p.y() + ti.descent(), p.y(),
                    ti.font().pointSizeF(), m_recortado, m_recorte, ti.font()});
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawLines(const QLineF*, int) override {}
  void drawRects(const QRectF*, int) override {}

 private:
  QRectF m_recorte;
  bool m_recortado = false;
};

// Paper of the report's size at dpi dots per inch.
class Papel : public QPaintDevice {
 public:
  Papel(const QSize& twips, int dpi) : m_twips(twips), m_dpi(dpi) {}
  QPaintEngine* paintEngine() const override { return &m_gravador; }
  Gravador& gravador() const { return m_gravador; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return m_twips.width() * m_dpi / 1440;
      case PdmHeight:
        return m_twips.height() * m_dpi / 1440;
      case PdmWidthMM:
        return qRound(m_twips.width() * 25.4 / 1440);
      case PdmHeightMM:
        return qRound(m_twips.height() * 25.4 / 1440);
      case PdmNumColors:
        return 0xffffff;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return m_dpi;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  QSize m_twips;
  int m_dpi;
  mutable Gravador m_gravador;
};

QString semBrancos(QString t) {
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  return t.remove(brancos);
}

// The longest values these reports meet: long dates, names of several
// flavours, a birth date in the narrow last column.
ReportLayout comDados(ReportLayout r, const QStringList& colunas, const QVector<QVariantList>& linhas,
                      const QStringList& datas = {}) {
  ReportData d(colunas, linhas);
  d.setDateColumns(datas);
  r.setDataSource(d);
  r.setTitle(QStringLiteral("quarta-feira, 30 de setembro de 2026"));
  return r;
}

}  // namespace

class TstRelatorioCampos : public QObject {
  Q_OBJECT
 private slots:
  void noFieldIsCut_data() {
    QTest::addColumn<QString>("relatorio");
    QTest::addColumn<int>("dpi");
    for (const char* r : {"pedidos", "produtos", "clientes", "forma", "entregador", "categoria"})
      for (int dpi : {96, 144, 300, 1200})  // the preview at its zooms, a printer, the PDF
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 dpi").arg(QLatin1String(r)).arg(dpi)))
            << QString::fromLatin1(r) << dpi;
  }
  void noFieldIsCut() {
    QFETCH(QString, relatorio);
    QFETCH(int, dpi);
    ReportLayout r;
    if (relatorio == QLatin1String("pedidos")) {
      r = comDados(drpRel_Pedidos(), {"ped_Ono", "ped_Data", "ped_Total", "ped_Forma_Pagamento", "ped_Status"},
                   {{123456, "2026-12-31", 12345.67, QString::fromUtf8("MASTERCARD CRÉDITO"), "CANCELADO"},
                    {99, "2026-01-01", 8.5, "AMERICAN EXPRESS", "CONCLUIDO"},
                    // Forty characters: wrapped beside the status.
                    {100, "2026-01-01", 8.5, "CARTAO DE CREDITO PARCELADO EM DEZ VEZES", "CONCLUIDO"}},
                   {"ped_Data"});
      const QString rodape = QStringLiteral("Section5");
      r.setCaption(rodape, QStringLiteral("lblFormaPagamentoTitulo"), QStringLiteral("Forma de Pagamento"));
      r.setCaption(rodape, QStringLiteral("lblFormaPagamento"),
                   QString::fromUtf8("AMERICAN EXPRESS\r\nMASTERCARD CRÉDITO\r\nVALE REFEIÇÃO DA EMP"));
      r.setCaption(rodape, QStringLiteral("lblQuantidadeTitulo"), QStringLiteral("Quantidade"));
      r.setCaption(rodape, QStringLiteral("lblQuantidade"), QStringLiteral("12345\r\n1\r\n22"));
      r.setCaption(rodape, QStringLiteral("lblSomaValorTotalTitulo"), QStringLiteral("Soma Total"));
      r.setCaption(rodape, QStringLiteral("lblSomaValorTotal"),
                   QStringLiteral("R$ 1.234.567,89\r\nR$ 8,50\r\nR$ 120.000,00"));
      r.setCaption(rodape, QStringLiteral("lblTotal"), QStringLiteral("R$ 1.354.576,39"));
      r.setCaption(rodape, QStringLiteral("lblPedidos"), QStringLiteral("400000"));
    } else if (relatorio == QLatin1String("produtos")) {
      r = comDados(drpRel_Produtos(), {"pro_ID", "pro_Categoria", "pro_Produto", "pro_Descricao", "pro_Preco"},
                   {{12345, "PIZZAS ESPECIAIS", "CALABRESA COM CATUPIRY E BACON",
                     QString::fromUtf8("MOLHO DE TOMATE, MUSSARELA, CALABRESA FATIADA, CATUPIRY, BACON EM CUBOS, "
                                       "CEBOLA, AZEITONAS E ORÉGANO"),
                     1234.5}});
    } else if (relatorio == QLatin1String("clientes")) {
      r = comDados(
          drpRel_Clientes(),
          {"cli_Id", "cli_Telefone", "cli_Nome", "cli_Tipo", "cli_Logradouro", "cli_Numero", "cli_Complemento",
           "cli_Bairro", "cli_Cidade", "cli_Data_Nasc"},
          {{12345, "91234-5678", "MARIA APARECIDA DOS SANTOS", "TRAVESSA", "NOSSA SENHORA DE COPACABANA", "12345-A",
            "APTO 1203 BLOCO B", "JARDIM DAS FLORES", QString::fromUtf8("SÃO JOSÉ DOS CAMPOS"), "1963-07-06"},
           {2, "3333-4444", "ANA", "RUA", "DAS FLORES", "7", "", "CENTRO", "SANTOS", "2000-12-28"}},
          {"cli_Data_Nasc"});
    } else if (relatorio == QLatin1String("forma")) {
      r = comDados(drpRel_Forma_Pagamento(), {"ped_forma_pagamento", "SomaDePed_Total"},
                   {{QString::fromUtf8("MASTERCARD CRÉDITO"), 1234567.89}, {"VALE REFEICAO DA EMP", 8.5}});
      r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"),
                   QString::fromUtf8("Período de 01/12/2026 até 31/12/2026"));
    } else if (relatorio == QLatin1String("entregador")) {
      r = comDados(drpRel_Entregador(), {"ped_Entregador", "ped_Ono", "Ped_Status", "Ped_Total"},
                   {{"FRANCISCO DAS CHAGAS", 123456, "CANCELADO", 12345.67}});
      r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"),
                   QString::fromUtf8("Período de 01/12/2026 até 31/12/2026"));
    } else {
      // Two pizzas of several flavours that differ only at the end.
      r = comDados(drpRel_Venda_Categoria(), {"ite_cat", "ite_Nome", "Quantidade", "Total"},
                   {{"PIZZAS", "1/2 CALABRESA / 1/2 QUATRO QUEIJOS COM BORDA DE CATUPIRY", 1234, 98765.43},
                    {"PIZZAS", "1/2 CALABRESA / 1/2 QUATRO QUEIJOS COM BORDA DE CHEDDAR", 2, 99.8},
                    {"PIZZAS", "MARGUERITA", 1, 45.0},
                    {"PIZZAS", "1/3CALABRESA/1/3QUATROQUEIJOS/1/3PORTUGUESACOMBORDA", 1, 50.0},
                    {"REFRIGERANTES E SUCOS NATURAIS", "REFRIGERANTE 2 LITROS", 12, 144.0}});
      r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblCategoria"),
                   QStringLiteral("Categoria : REFRIGERANTES E SUCOS NATURAIS"));
      r.setCaption(QStringLiteral("Section4"), QStringLiteral("lblPeriodo"),
                   QString::fromUtf8("Período de 01/12/2026 até 31/12/2026"));
    }

    const ReportPages paginas(r);
    QVERIFY(paginas.count() > 0);
    for (int p = 0; p < paginas.count(); ++p) {
      Papel papel(paginas.paperSize(), dpi);
      QPainter pintor(&papel);
      ReportPrinter::paintPage(pintor, paginas, p);
      pintor.end();

      // Nothing lost: the texts drawn, in order, are the lines laid out.
      QString posto, desenhado;
      for (const PlacedItem& it : paginas.page(p))
        if (it.kind == PlacedItem::Kind::Text)
          for (const ReportLine& l : it.lines) posto += semBrancos(l.text);
      for (const Pedaco& d : papel.gravador().pedacos) desenhado += semBrancos(d.texto);
      QCOMPARE(desenhado, posto);

      // Nothing cut: each piece lies between the sides of the box it is
      // clipped to; half a pixel for the anti-aliased edge.
      for (const Pedaco& d : papel.gravador().pedacos) {
        QVERIFY2(d.recortado, qPrintable(d.texto));
        const bool dentro = d.x >= d.recorte.left() - 0.5 && d.x + d.largura <= d.recorte.right() + 0.5;
        QVERIFY2(dentro, qPrintable(QStringLiteral("\"%1\" from %2 to %3, its box from %4 to %5")
                                        .arg(d.texto)
                                        .arg(d.x)
                                        .arg(d.x + d.largura)
                                        .arg(d.recorte.left())
                                        .arg(d.recorte.right())));
      }
      // Texts side by side keep at least a blank of the first one's font
      // between them ("Pedidos400000" read as one word); half a pixel for
      // the anti-aliased edge.
      const QList<Pedaco>& ps = papel.gravador().pedacos;
      for (int a = 0; a < ps.size(); ++a)
        for (int b = 0; b < ps.size(); ++b) {
          const auto dentroDe = [](const Pedaco& p, const Pedaco& q) {
            const double meio = (p.topo + p.base) / 2;
            return meio > q.topo && meio < q.base;
          };
          if (a == b || ps[a].x > ps[b].x || !(dentroDe(ps[a], ps[b]) || dentroDe(ps[b], ps[a]))) continue;
          const double vao = ps[b].x - (ps[a].x + ps[a].largura);
          const double branco = QFontMetricsF(ps[a].fonte, &papel).horizontalAdvance(u' ');
          QVERIFY2(vao >= branco - 0.5, qPrintable(QStringLiteral("\"%1\" ends %2 px before \"%3\", a blank is %4")
                                                       .arg(ps[a].texto)
                                                       .arg(vao)
                                                       .arg(ps[b].texto)
                                                       .arg(branco)));
        }
    }
  }

  // A long value stays readable: no piece of it is set below about 70 % of
  // its font; past that it goes on further lines of its band (the rows
  // after it move down) or, in the lines of the order report's summary,
  // which stand beside the counts and sums of the same payment method, it
  // is cut with an ellipsis. Every other line keeps its font's size and the
  // baseline of its line.
  //
  // Before, the text was shrunk until it fit: a 68-character street printed
  // at 3.8 pt, a long payment-method name at 4.3 pt, and one long name set
  // every name of the summary at 7.3 pt, high in their lines.
  void longValuesStayReadable_data() {
    QTest::addColumn<QString>("relatorio");
    QTest::addColumn<int>("dpi");
    for (const char* r : {"rua", "forma", "resumo"})
      for (int dpi : {96, 1200})
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 dpi").arg(QLatin1String(r)).arg(dpi)))
            << QString::fromLatin1(r) << dpi;
  }
  void longValuesStayReadable() {
    QFETCH(QString, relatorio);
    QFETCH(int, dpi);
    const QString rua = QStringLiteral("AVENIDA PROFESSOR DOUTOR JOSE CARLOS DE ALMEIDA PRADO JUNIOR FILHO 2");
    QCOMPARE(rua.size(), 68);
    const QString longa = QString::fromUtf8("VALE REFEIÇÃO CONVÊNIO EMPRESARIAL MENSAL");
    ReportLayout r;
    QString longo;       // the long value
    double fonte = 0;    // its font's size
    QStringList curtos;  // values of the same element that fit
    if (relatorio == QLatin1String("rua")) {
      r = comDados(drpRel_Clientes(),
                   {"cli_Id", "cli_Telefone", "cli_Nome", "cli_Tipo", "cli_Logradouro", "cli_Numero", "cli_Complemento",
                    "cli_Bairro", "cli_Cidade", "cli_Data_Nasc"},
                   {{1, "3333-4444", "ANA", "RUA", "DAS FLORES", "7", "", "CENTRO", "SANTOS", "2000-12-28"},
                    {2, "3333-5555", "BIA", "AVENIDA", rua, "1200", "", "CENTRO", "SANTOS", "1990-01-02"},
                    {3, "3333-6666", "CAIO", "RUA", "DOS LIRIOS", "9", "", "CENTRO", "SANTOS", "1985-03-04"}},
                   {"cli_Data_Nasc"});
      longo = rua;
      fonte = 8.25;
      curtos = {QStringLiteral("DAS FLORES"), QStringLiteral("DOS LIRIOS")};
    } else if (relatorio == QLatin1String("forma")) {
      r = comDados(drpRel_Forma_Pagamento(), {"ped_forma_pagamento", "SomaDePed_Total"},
                   {{"DINHEIRO", 10.0}, {longa, 25.5}, {"VISA", 8.5}});
      longo = longa;
      fonte = 9.75;
      curtos = {QStringLiteral("DINHEIRO"), QStringLiteral("VISA")};
    } else {
      r = comDados(drpRel_Pedidos(), {"ped_Ono", "ped_Data", "ped_Total", "ped_Forma_Pagamento", "ped_Status"},
                   {{1, "2026-12-01", 10.0, "DINHEIRO", "CONCLUIDO"}}, {"ped_Data"});
      const QString rodape = QStringLiteral("Section5");
      r.setCaption(rodape, QStringLiteral("lblFormaPagamento"),
                   QStringLiteral("DINHEIRO\r\n") + longa + QStringLiteral(" E ALIMENTAÇÃO\r\nVISA\r\n"));
      r.setCaption(rodape, QStringLiteral("lblQuantidade"), QStringLiteral("57\r\n31\r\n24\r\n"));
      r.setCaption(rodape, QStringLiteral("lblSomaValorTotal"), QStringLiteral("R$ 50,00\r\nR$ 25,50\r\nR$ 17,00\r\n"));
      longo = longa + QStringLiteral(" E ALIMENTAÇÃO");
      fonte = 9.75;
      curtos = {QStringLiteral("DINHEIRO"), QStringLiteral("VISA")};
    }
    const ReportPages paginas(r);
    QCOMPARE(paginas.count(), 1);
    Papel papel(paginas.paperSize(), dpi);
    QPainter pintor(&papel);
    ReportPrinter::paintPage(pintor, paginas, 0);
    pintor.end();
    const QList<Pedaco>& ps = papel.gravador().pedacos;
    // A little under 70 % for the rounding of glyphs on a screen.
    const double menor = fonte * 0.7 * (dpi < 300 ? 0.9 : 0.99);
    // The last piece of that text: the footer's comes after the rows'.
    const auto acha = [&](const QString& t) {
      for (auto p = ps.crbegin(); p != ps.crend(); ++p)
        if (p->texto == t) return *p;
      return Pedaco{};
    };

    // The pieces drawn in the long value's box, in the order drawn.
    const double pxPorTwip = dpi / 1440.0;
    QRectF caixa;
    for (const PlacedItem& it : paginas.page(0))
      if (it.kind == PlacedItem::Kind::Text && it.text.contains(longo))
        caixa = QRectF(it.rect.left() * pxPorTwip, it.rect.top() * pxPorTwip, it.rect.width() * pxPorTwip,
                       it.rect.height() * pxPorTwip);
    QVERIFY(!caixa.isEmpty());
    const QString semBrancoLongo = semBrancos(longo);
    QList<Pedaco> dele;
    QString juntos;
    for (const Pedaco& p : ps) {
      const bool dentro = p.x >= caixa.left() - 0.5 && p.x < caixa.right() && p.linhaBase > caixa.top() &&
                          p.topo < caixa.bottom() + 0.5;
      if (!dentro || curtos.contains(p.texto)) continue;
      dele << p;
      juntos += semBrancos(p.texto);
    }
    if (juntos.endsWith(u'…')) juntos.chop(1);
    QVERIFY2(!dele.isEmpty(), "the long value was not drawn");
    for (const Pedaco& p : dele)
      QVERIFY2(p.tamanho >= menor, qPrintable(QStringLiteral("\"%1\" at %2 pt").arg(p.texto).arg(p.tamanho)));
    // The other values of the element keep their font's size.
    for (const QString& c : curtos) {
      const Pedaco p = acha(c);
      QVERIFY2(!p.texto.isEmpty(), qPrintable(c));
      QCOMPARE(p.tamanho, fonte);
    }
    if (relatorio == QLatin1String("resumo")) {
      // One line per payment method, cut with an ellipsis...
      QCOMPARE(dele.size(), 1);
      QVERIFY(dele[0].texto.endsWith(u'…'));
      QVERIFY(juntos.size() < semBrancoLongo.size() && semBrancoLongo.startsWith(juntos));
      // ... each on the baseline of its count and sum.
      const QString quantidades[] = {"57", "31", "24"};
      const QString somas[] = {"R$ 50,00", "R$ 25,50", "R$ 17,00"};
      const double bases[] = {acha(QStringLiteral("DINHEIRO")).linhaBase, dele[0].linhaBase,
                              acha(QStringLiteral("VISA")).linhaBase};
      for (int k = 0; k < 3; ++k) {
        QVERIFY(qAbs(acha(quantidades[k]).linhaBase - bases[k]) <= 1.0);
        // The sums' box stands 15 twips higher in the design.
        QVERIFY(qAbs(acha(somas[k]).linhaBase + 15 * pxPorTwip - bases[k]) <= 1.0);
      }
    } else {
      // Nothing of it is lost: it goes on further lines of its row.
      QCOMPARE(juntos, semBrancoLongo);
      QSet<int> linhas;
      for (const Pedaco& p : dele) linhas.insert(qRound(p.linhaBase));
      QVERIFY2(linhas.size() >= 2, "the long value was not broken into lines");
      // The row after it moves down below its last line; the row before it
      // and its own first line stay where the design puts them.
      const double ultima = *std::max_element(linhas.begin(), linhas.end());
      const Pedaco antes = acha(curtos[0]), depois = acha(curtos[1]);
      QVERIFY(depois.topo > ultima);
      const double passo = depois.linhaBase - antes.linhaBase;
      const int altura = r.detail.height;
      QVERIFY(qAbs(dele[0].linhaBase - antes.linhaBase - altura * pxPorTwip) <= 1.0);
      QVERIFY(passo > 2 * altura * pxPorTwip);
    }
  }
};

FRUMENTO_TEST_MAIN(TstRelatorioCampos)
#include "tst_relatoriocampos.moc"
