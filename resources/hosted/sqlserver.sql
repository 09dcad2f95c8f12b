-- Hosted database of the online copy and the version check (SQL Server).
-- The copy tables hold the rows of every company side by side: Id_Empresa
-- first, then the columns of the local table of the same name, in its order.
-- Texts are unbounded (NVARCHAR(MAX)) so that a wider local column never
-- stops the copy; the key texts are bounded so that they can be indexed.
-- The copy finds a company's rows by key: the key leads each index, so that
-- it serves even while the planner thinks the table is small.
-- Statements are split at semicolons: keep them out of the comments.

CREATE TABLE TB_Empresa (
  Cd_Empresa       INTEGER PRIMARY KEY,
  Dt_Sincronizacao DATETIME2(0)
);

-- Cd_Sha256: SHA-256 of the published program file, in hexadecimal.
CREATE TABLE TB_PARAMETRO (
  Cd_Versao NVARCHAR(20),
  Cd_Sha256 NVARCHAR(64)
);

CREATE TABLE tb_usuario (
  Id_Empresa     INTEGER NOT NULL,
  usu_ID         INTEGER,
  usu_Data       NVARCHAR(MAX),
  usu_Nome       NVARCHAR(MAX),
  usu_Usuario    NVARCHAR(MAX),
  usu_Senha      NVARCHAR(MAX),
  usu_Autoridade INTEGER,
  fl_sincroniza  NVARCHAR(1)
);
CREATE INDEX IX_usuario_Empresa ON tb_usuario (usu_ID, Id_Empresa);

CREATE TABLE tb_categoria (
  Id_Empresa    INTEGER NOT NULL,
  cat_ID        INTEGER,
  cat_Categoria NVARCHAR(MAX),
  fl_sincroniza NVARCHAR(1)
);
CREATE INDEX IX_categoria_Empresa ON tb_categoria (cat_ID, Id_Empresa);

CREATE TABLE tb_cliente (
  Id_Empresa      INTEGER NOT NULL,
  cli_ID          INTEGER,
  cli_Telefone    NVARCHAR(255),
  cli_Nome        NVARCHAR(MAX),
  cli_RG          NVARCHAR(MAX),
  cli_Tipo        NVARCHAR(MAX),
  cli_Logradouro  NVARCHAR(MAX),
  cli_Numero      NVARCHAR(MAX),
  cli_Complemento NVARCHAR(MAX),
  cli_Bairro      NVARCHAR(MAX),
  cli_Cidade      NVARCHAR(MAX),
  cli_UF          NVARCHAR(MAX),
  cli_CEP         NVARCHAR(MAX),
  cli_Data_Nasc   DATETIME2(0),
  cli_Email       NVARCHAR(MAX),
  cli_Observacao  NVARCHAR(MAX),
  fl_sincroniza   NVARCHAR(1)
);
CREATE INDEX IX_cliente_Empresa ON tb_cliente (cli_Telefone, Id_Empresa);

CREATE TABLE tb_entregador (
  Id_Empresa     INTEGER NOT NULL,
  ent_ID         INTEGER,
  ent_Telefone   NVARCHAR(MAX),
  ent_Data       DATETIME2(0),
  ent_Nome       NVARCHAR(255),
  ent_Observacao NVARCHAR(MAX),
  fl_sincroniza  NVARCHAR(1)
);
CREATE INDEX IX_entregador_Empresa ON tb_entregador (ent_Nome, Id_Empresa);

CREATE TABLE tb_item (
  Id_Empresa     INTEGER NOT NULL,
  ite_Ono        INTEGER NOT NULL,
  ite_Nome       NVARCHAR(MAX),
  ite_Quantidade INTEGER,
  ite_Preco      NUMERIC(12,2),
  ite_Total      NUMERIC(12,2),
  ite_cat        NVARCHAR(MAX),
  fl_sincroniza  NVARCHAR(1)
);
CREATE INDEX IX_item_Empresa ON tb_item (ite_Ono, Id_Empresa);

CREATE TABLE tb_pedido (
  Id_Empresa          INTEGER NOT NULL,
  ped_Ono             INTEGER,
  ped_usu_id          INTEGER,
  ped_Data            DATETIME2(0),
  ped_cli_Nome        NVARCHAR(MAX),
  ped_cli_Tipo        NVARCHAR(MAX),
  ped_cli_Logradouro  NVARCHAR(MAX),
  ped_cli_Numero      NVARCHAR(MAX),
  ped_cli_Complemento NVARCHAR(MAX),
  ped_cli_Bairro      NVARCHAR(MAX),
  ped_cli_Cidade      NVARCHAR(MAX),
  ped_cli_UF          NVARCHAR(MAX),
  ped_cli_CEP         NVARCHAR(MAX),
  ped_cli_Observacao  NVARCHAR(MAX),
  ped_Forma_Pagamento NVARCHAR(MAX),
  ped_Valor_Pago      NUMERIC(12,2),
  ped_Troco           NUMERIC(12,2),
  ped_Total           NUMERIC(12,2),
  ped_cli_Telefone    NVARCHAR(MAX),
  ped_Mensagem        NVARCHAR(MAX),
  ped_Status          NVARCHAR(MAX),
  ped_Entregador      NVARCHAR(MAX),
  fl_sincroniza       NVARCHAR(1)
);
CREATE INDEX IX_pedido_Empresa ON tb_pedido (ped_Ono, Id_Empresa);

CREATE TABLE tb_produto (
  Id_Empresa        INTEGER NOT NULL,
  pro_ID            INTEGER,
  pro_Categoria     NVARCHAR(MAX),
  pro_Produto       NVARCHAR(MAX),
  pro_Preco         NUMERIC(12,2),
  pro_Descricao     NVARCHAR(MAX),
  pro_Fornecedor    NVARCHAR(MAX),
  pro_Representante NVARCHAR(MAX),
  pro_Rep_Telefone  NVARCHAR(MAX),
  fl_sincroniza     NVARCHAR(1)
);
CREATE INDEX IX_produto_Empresa ON tb_produto (pro_ID, Id_Empresa);
