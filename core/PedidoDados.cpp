#include "core/PedidoDados.h"
