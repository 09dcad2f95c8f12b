#pragma once

#include <QString>
#include <QVariant>

#include "core/Money.h"

// Module globals shared by the windows of the main program.

// Configuration record, filled once by Main (key "6" is read again by the
// printer window).
inline QString strNomeRegistro;         // "1"  owner's name
inline QString strEmpresa;              // "2"  company name
inline QString strTelefoneEmpresa;      // "3"  company telephone
inline QString strEnderecoEmpresa;      // "4"  company street
inline QString strCaminhoBanco;         // "5"  database folder, ending in a separator
inline QString strImpressora;           // "6"  ticket printer (plain)
inline bool blnCabecalhoCupom = false;  // "8"  ticket header
inline QString strImagemFundo;          // "9"  background picture
inline QString strBina;                 // "13" "S": caller identification by sound card
inline QString strIdEmpresa;            // "14" company identifier on the hosted database
inline QString strBackupOnline;         // "15" "S" or empty: online copy at exit
inline QString strUF;                   // "16" default state code of new clients
inline QString strServidor;             // "servidor" when this computer holds the database
inline bool blnServidorSQL = false;     // SQL literals for the hosted server

// Register windows' modes.
inline QVariant varInclusao;
inline qint16 intModoCadastro = 0;
// Answer of the last Yes/No box (6 = Yes) and the key filters' scratch text.
inline qint16 intResposta = 0;
inline QString strTecla;

// Login.
inline QString strUsuarioLogado;
inline int intUsuarioLogadoId = 0;  // usu_ID of the logged-in user; 0 for the support login
inline QString strUsuarioMestre;
inline QString strSenhaMestre;
inline qint16 intTentativas = 0;
inline qint16 intAutoridadeCadastro = 0;

// The program's version as shown on the windows and the ticket.
inline const QString kVersao = QStringLiteral("3.2.0");
// The program file's version (major.minor.revision), shown by the splash and
// about windows; it may differ from kVersao.
inline const QString kVersaoArquivo = QStringLiteral("3.1.9");

// Main window: 1 while shown, 0 while hidden in the notification area (or
// minimised where the desktop has none).
inline int blnPrincipalVisivel = 0;

// The order being entered, shared by the order window and its dialogs.
inline qint16 intLinhaGrid = 0;
inline QString strCategoriaItem;
inline QString strMensagemPedido;
inline QString strUltimaCategoria;
inline QString strSabor1, strSabor2, strSabor3, strSabor4;
// Flavour prices, in cents like every amount.
inline Money dblPrecoSabor1, dblPrecoSabor2, dblPrecoSabor3, dblPrecoSabor4;
inline bool blnAlertaAniversario = false;
