-- Main database of Frumento (SQLite).
-- Text columns compare without regard to letter case (the FRUMENTO_NOCASE
-- collation registered by the program folds accented letters too). Dates are ISO text
-- (yyyy-MM-dd); money is NUMERIC with two decimals.

CREATE TABLE TB_Usuario (
  usu_ID          INTEGER PRIMARY KEY,
  usu_Data        TEXT,
  usu_Nome        TEXT COLLATE FRUMENTO_NOCASE,
  usu_Usuario     VARCHAR(12) COLLATE FRUMENTO_NOCASE,
  usu_Senha       TEXT,
  usu_Autoridade  INTEGER,
  fl_sincroniza   TEXT COLLATE FRUMENTO_NOCASE
);
CREATE INDEX IX_Usuario_Usuario ON TB_Usuario (usu_Usuario);
CREATE INDEX IX_Usuario_Nome ON TB_Usuario (usu_Nome);

CREATE TABLE TB_Categoria (
  cat_ID          INTEGER PRIMARY KEY,
  cat_Categoria   VARCHAR(50) COLLATE FRUMENTO_NOCASE,
  fl_sincroniza   TEXT COLLATE FRUMENTO_NOCASE
);
CREATE INDEX IX_Categoria_Categoria ON TB_Categoria (cat_Categoria);

CREATE TABLE TB_Cliente (
  cli_ID          INTEGER PRIMARY KEY,
  cli_Telefone    VARCHAR(20) COLLATE FRUMENTO_NOCASE UNIQUE,
  cli_Nome        TEXT COLLATE FRUMENTO_NOCASE,
  cli_RG          TEXT COLLATE FRUMENTO_NOCASE,
  cli_Tipo        TEXT COLLATE FRUMENTO_NOCASE,
  cli_Logradouro  TEXT COLLATE FRUMENTO_NOCASE,
  cli_Numero      TEXT COLLATE FRUMENTO_NOCASE,
  cli_Complemento TEXT COLLATE FRUMENTO_NOCASE,
  cli_Bairro      TEXT COLLATE FRUMENTO_NOCASE,
  cli_Cidade      TEXT COLLATE FRUMENTO_NOCASE,
  cli_UF          VARCHAR(2) COLLATE FRUMENTO_NOCASE,
  cli_CEP         VARCHAR(9) COLLATE FRUMENTO_NOCASE,
  cli_Data_Nasc   DATE,
  cli_Email       TEXT COLLATE FRUMENTO_NOCASE,
  cli_Observacao  VARCHAR(144) COLLATE FRUMENTO_NOCASE,
  fl_sincroniza   TEXT COLLATE FRUMENTO_NOCASE
);
CREATE INDEX IX_Cliente_Nome ON TB_Cliente (cli_Nome);

CREATE TABLE TB_Produto (
  pro_ID            INTEGER PRIMARY KEY,
  pro_Categoria     TEXT COLLATE FRUMENTO_NOCASE,
  pro_Produto       VARCHAR(50) COLLATE FRUMENTO_NOCASE,
  pro_Preco         NUMERIC(12,2),
  pro_Descricao     VARCHAR(144) COLLATE FRUMENTO_NOCASE,
  pro_Fornecedor    TEXT COLLATE FRUMENTO_NOCASE,
  pro_Representante TEXT COLLATE FRUMENTO_NOCASE,
  pro_Rep_Telefone  VARCHAR(64) COLLATE FRUMENTO_NOCASE,
  fl_sincroniza     TEXT COLLATE FRUMENTO_NOCASE
);
CREATE INDEX IX_Produto_Categoria ON TB_Produto (pro_Categoria, pro_Produto);
CREATE INDEX IX_Produto_Produto ON TB_Produto (pro_Produto);

CREATE TABLE TB_Entregador (
  ent_ID          INTEGER PRIMARY KEY,
  ent_Telefone    TEXT COLLATE FRUMENTO_NOCASE,
  ent_Data        DATE,
  ent_Nome        TEXT COLLATE FRUMENTO_NOCASE,
  ent_Observacao  VARCHAR(144) COLLATE FRUMENTO_NOCASE,
  fl_sincroniza   TEXT COLLATE FRUMENTO_NOCASE
);
CREATE INDEX IX_Entregador_Nome ON TB_Entregador (ent_Nome);

CREATE TABLE TB_Pedido (
  ped_Ono             INTEGER PRIMARY KEY,
  ped_usu_id          INTEGER,
  ped_Data            DATE,
  ped_cli_Nome        TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_Tipo        TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_Logradouro  TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_Numero      TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_Complemento TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_Bairro      TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_Cidade      TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_UF          TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_CEP         TEXT COLLATE FRUMENTO_NOCASE,
  ped_cli_Observacao  TEXT COLLATE FRUMENTO_NOCASE,
  ped_Forma_Pagamento TEXT COLLATE FRUMENTO_NOCASE,
  ped_Valor_Pago      NUMERIC(12,2),
  ped_Troco           NUMERIC(12,2),
  ped_Total           NUMERIC(12,2),
  ped_cli_Telefone    TEXT COLLATE FRUMENTO_NOCASE,
  ped_Mensagem        VARCHAR(144) COLLATE FRUMENTO_NOCASE,
  ped_Status          TEXT COLLATE FRUMENTO_NOCASE,
  ped_Entregador      TEXT COLLATE FRUMENTO_NOCASE,
  fl_sincroniza       TEXT COLLATE FRUMENTO_NOCASE
);
CREATE INDEX IX_Pedido_Telefone ON TB_Pedido (ped_cli_Telefone, ped_Ono);
CREATE INDEX IX_Pedido_Data ON TB_Pedido (ped_Data);
CREATE INDEX IX_Pedido_Nome ON TB_Pedido (ped_cli_Nome);

CREATE TABLE TB_Item (
  ite_Ono         INTEGER NOT NULL,
  ite_Nome        VARCHAR(50) COLLATE FRUMENTO_NOCASE,
  ite_Quantidade  INTEGER,
  ite_Preco       NUMERIC(12,2),
  ite_Total       NUMERIC(12,2),
  ite_cat         TEXT COLLATE FRUMENTO_NOCASE,
  fl_sincroniza   TEXT COLLATE FRUMENTO_NOCASE
);
CREATE INDEX IX_Item_Ono ON TB_Item (ite_Ono);
