#include "orders/PedidoDados.h"
