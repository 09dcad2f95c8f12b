#pragma once

#include "reports/engine/ReportLayout.h"

// The printable reports of the report windows, each as designed: a fresh
// layout per call, with its design captions and no data.
ReportLayout drpRel_Pedidos();
ReportLayout drpRel_Produtos();
ReportLayout drpRel_Clientes();
ReportLayout drpRel_Forma_Pagamento();
ReportLayout drpRel_Entregador();
// Products sold per category: grouped by ite_cat, one line per product.
ReportLayout drpRel_Venda_Categoria();
