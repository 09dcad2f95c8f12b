-- Hosted database of the online copy and the version check (PostgreSQL).
-- The copy tables hold the rows of every company side by side: Id_Empresa
-- first, then the columns of the local table of the same name, in its order.
-- Texts are unbounded so that a wider local column never stops the copy.
-- The copy finds a company's rows by key: the key leads each index, so that
-- it serves even while the planner thinks the table is small.
-- Statements are split at semicolons: keep them out of the comments.

CREATE TABLE TB_Empresa (
  Cd_Empresa       INTEGER PRIMARY KEY,
  Dt_Sincronizacao TIMESTAMP(0)
);

-- Cd_Sha256: SHA-256 of the published program file, in hexadecimal.
CREATE TABLE TB_PARAMETRO (
  Cd_Versao VARCHAR(20),
  Cd_Sha256 VARCHAR(64)
);

CREATE TABLE tb_usuario (
  Id_Empresa     INTEGER NOT NULL,
  usu_ID         INTEGER,
  usu_Data       TEXT,
  usu_Nome       TEXT,
  usu_Usuario    TEXT,
  usu_Senha      TEXT,
  usu_Autoridade INTEGER,
  fl_sincroniza  VARCHAR(1)
);
CREATE INDEX IX_usuario_Empresa ON tb_usuario (usu_ID, Id_Empresa);

CREATE TABLE tb_categoria (
  Id_Empresa    INTEGER NOT NULL,
  cat_ID        INTEGER,
  cat_Categoria TEXT,
  fl_sincroniza VARCHAR(1)
);
CREATE INDEX IX_categoria_Empresa ON tb_categoria (cat_ID, Id_Empresa);

CREATE TABLE tb_cliente (
  Id_Empresa      INTEGER NOT NULL,
  cli_ID          INTEGER,
  cli_Telefone    TEXT,
  cli_Nome        TEXT,
  cli_RG          TEXT,
  cli_Tipo        TEXT,
  cli_Logradouro  TEXT,
  cli_Numero      TEXT,
  cli_Complemento TEXT,
  cli_Bairro      TEXT,
  cli_Cidade      TEXT,
  cli_UF          TEXT,
  cli_CEP         TEXT,
  cli_Data_Nasc   TIMESTAMP(0),
  cli_Email       TEXT,
  cli_Observacao  TEXT,
  fl_sincroniza   VARCHAR(1)
);
CREATE INDEX IX_cliente_Empresa ON tb_cliente (cli_Telefone, Id_Empresa);

CREATE TABLE tb_entregador (
  Id_Empresa     INTEGER NOT NULL,
  ent_ID         INTEGER,
  ent_Telefone   TEXT,
  ent_Data       TIMESTAMP(0),
  ent_Nome       TEXT,
  ent_Observacao TEXT,
  fl_sincroniza  VARCHAR(1)
);
CREATE INDEX IX_entregador_Empresa ON tb_entregador (ent_Nome, Id_Empresa);

CREATE TABLE tb_item (
  Id_Empresa     INTEGER NOT NULL,
  ite_Ono        INTEGER NOT NULL,
  ite_Nome       TEXT,
  ite_Quantidade INTEGER,
  ite_Preco      NUMERIC(12,2),
  ite_Total      NUMERIC(12,2),
  ite_cat        TEXT,
  fl_sincroniza  VARCHAR(1)
);
CREATE INDEX IX_item_Empresa ON tb_item (ite_Ono, Id_Empresa);

CREATE TABLE tb_pedido (
  Id_Empresa          INTEGER NOT NULL,
  ped_Ono             INTEGER,
  ped_usu_id          INTEGER,
  ped_Data            TIMESTAMP(0),
  ped_cli_Nome        TEXT,
  ped_cli_Tipo        TEXT,
  ped_cli_Logradouro  TEXT,
  ped_cli_Numero      TEXT,
  ped_cli_Complemento TEXT,
  ped_cli_Bairro      TEXT,
  ped_cli_Cidade      TEXT,
  ped_cli_UF          TEXT,
  ped_cli_CEP         TEXT,
  ped_cli_Observacao  TEXT,
  ped_Forma_Pagamento TEXT,
  ped_Valor_Pago      NUMERIC(12,2),
  ped_Troco           NUMERIC(12,2),
  ped_Total           NUMERIC(12,2),
  ped_cli_Telefone    TEXT,
  ped_Mensagem        TEXT,
  ped_Status          TEXT,
  ped_Entregador      TEXT,
  fl_sincroniza       VARCHAR(1)
);
CREATE INDEX IX_pedido_Empresa ON tb_pedido (ped_Ono, Id_Empresa);

CREATE TABLE tb_produto (
  Id_Empresa        INTEGER NOT NULL,
  pro_ID            INTEGER,
  pro_Categoria     TEXT,
  pro_Produto       TEXT,
  pro_Preco         NUMERIC(12,2),
  pro_Descricao     TEXT,
  pro_Fornecedor    TEXT,
  pro_Representante TEXT,
  pro_Rep_Telefone  TEXT,
  fl_sincroniza     VARCHAR(1)
);
CREATE INDEX IX_produto_Empresa ON tb_produto (pro_ID, Id_Empresa);
