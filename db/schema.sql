-- Main database of Zelvano. zelvano-admin create-db runs these statements, in order, on a
-- new database created with DEFAULT CHARACTER SET WIN1252 (shared with the web portal).
-- Statements end with a semicolon at the end of a line; "--" starts a comment line.

CREATE TABLE ISC (
    COGN        VARCHAR(50),
    NOME        VARCHAR(50),
    CF          VARCHAR(50),
    SESSO       CHAR(1),
    NDATA       DATE,
    NCOM        VARCHAR(50),
    NPROV       CHAR(2),
    IND         VARCHAR(80),
    RCOM        VARCHAR(50),
    CAP         CHAR(5),
    RPROV       CHAR(2),
    TEL         VARCHAR(15),
    CELL        VARCHAR(15),
    EMAIL       VARCHAR(50),
    CODMAT      CHAR(4),
    RUOLO       CHAR(4),
    ENTE        VARCHAR(12),
    ISCDATA     DATE,
    MODDATA     DATE,
    MODDATA2    DATE,
    SEDE        VARCHAR(50),
    NOTE        VARCHAR(200),
    SETTORE     VARCHAR(8),
    PROV        CHAR(2),
    STATO       CHAR(1),
    USN         VARCHAR(8),
    PSW         VARCHAR(8),
    ABI         CHAR(2),
    COMUNE      VARCHAR(30),
    L1          VARCHAR(16),
    L2          VARCHAR(16),
    L3          VARCHAR(16),
    L4          VARCHAR(16),
    L5          VARCHAR(16),
    L6          VARCHAR(16),
    L7          VARCHAR(16),
    L8          VARCHAR(16),
    UFF         VARCHAR(50),
    NUM         VARCHAR(10),
    MAT         VARCHAR(20),
    QUALIFICA   VARCHAR(40),
    ID          INTEGER NOT NULL,
    DENSIDI     VARCHAR(200),
    GRADO       VARCHAR(20),
    CARTADOC    SMALLINT,
    PAGANTE     CHAR(2),
    CONSTRAINT PK_ISC PRIMARY KEY (ID),
    -- Portal credentials: unique when set, any number of members without them.
    CONSTRAINT UQ_ISC_USN UNIQUE (USN),
    CONSTRAINT UQ_ISC_PSW UNIQUE (PSW)
);
CREATE INDEX IX_ISC_COGN_NOME ON ISC (COGN, NOME);
CREATE INDEX IX_ISC_CF ON ISC (CF);

CREATE TABLE SCU (
    COD     CHAR(1),
    NOME    VARCHAR(40),
    TIPO    VARCHAR(10),
    UFF     VARCHAR(50),
    COMUNE  VARCHAR(30),
    MAIL    VARCHAR(50),
    PEC     VARCHAR(50),
    IND     VARCHAR(50),
    TEL     VARCHAR(20),
    DS      VARCHAR(50),
    DSREG   VARCHAR(50),
    ID      SMALLINT NOT NULL,
    CONSTRAINT PK_SCU PRIMARY KEY (ID)
);

CREATE TABLE CLA (
    SIDI    CHAR(4) NOT NULL,
    GRA     CHAR(1) NOT NULL,
    DEN     VARCHAR(200),
    CONSTRAINT PK_CLA PRIMARY KEY (SIDI)
);

CREATE TABLE QUALIFICA (
    DES     VARCHAR(40) NOT NULL,
    CONSTRAINT PK_QUALIFICA PRIMARY KEY (DES)
);

CREATE TABLE UTN (
    USN     VARCHAR(8) NOT NULL,
    PSW     VARCHAR(8) NOT NULL,
    LEV     CHAR(1) NOT NULL,
    CONSTRAINT PK_UTN PRIMARY KEY (USN, PSW)
);

CREATE TABLE MSG (
    ID          INTEGER NOT NULL,
    DATA        TIMESTAMP NOT NULL,
    OGG         VARCHAR(100),
    MSG         BLOB SUB_TYPE TEXT NOT NULL,
    FILENAME    VARCHAR(150),
    EMAIL       BLOB SUB_TYPE TEXT,
    -- The attached file's bytes: a binary BLOB, so that no character-set conversion
    -- touches them.
    ALLEGATO    BLOB SUB_TYPE BINARY,
    CONSTRAINT PK_MSG PRIMARY KEY (ID)
);

CREATE TABLE LISTEDES (
    DATA    TIMESTAMP NOT NULL,
    L1DES   VARCHAR(32),
    L2DES   VARCHAR(32),
    L3DES   VARCHAR(32),
    L4DES   VARCHAR(32),
    L5DES   VARCHAR(32),
    L6DES   VARCHAR(32),
    L7DES   VARCHAR(32),
    L8DES   VARCHAR(32),
    CONSTRAINT PK_LISTEDES PRIMARY KEY (DATA)
);

CREATE TABLE POLL (
    ID          INTEGER NOT NULL,
    TIT         VARCHAR(100) NOT NULL,
    QUE         VARCHAR(300) NOT NULL,
    DATASTART   TIMESTAMP NOT NULL,
    DATAEND     TIMESTAMP NOT NULL,
    PUB         CHAR(2),
    VIS         CHAR(2),
    NUM         SMALLINT,
    TOTVOTI     INTEGER,
    ID_AGG      SMALLINT,
    CONSTRAINT PK_POLL PRIMARY KEY (ID)
);

CREATE TABLE POLLRIS (
    ID_RIS      INTEGER NOT NULL,
    ID_POLL     INTEGER NOT NULL,
    RIS         VARCHAR(100) NOT NULL,
    VOTI        INTEGER,
    NUM         SMALLINT NOT NULL,
    GRADO       SMALLINT,
    VOTI12      INTEGER,
    VOTI1       INTEGER,
    VOTI2       INTEGER,
    VOTI3       INTEGER,
    VOTI4       INTEGER,
    VOTI0       INTEGER,
    CONSTRAINT PK_POLLRIS PRIMARY KEY (ID_RIS)
);
CREATE INDEX IX_POLLRIS_POLL ON POLLRIS (ID_POLL);

-- One vote per voter and answer: the key is the voter together with the answer, so a
-- voter may give several answers of a poll (up to POLL.NUM).
CREATE TABLE POLLVOTI (
    ID_ISC      INTEGER NOT NULL,
    ID_POLL     INTEGER NOT NULL,
    ID_RIS      INTEGER NOT NULL,
    GRADO       SMALLINT,
    CONSTRAINT PK_POLLVOTI PRIMARY KEY (ID_ISC, ID_POLL, ID_RIS)
);
CREATE INDEX IX_POLLVOTI_POLL ON POLLVOTI (ID_POLL);

CREATE TABLE POLLUSER (
    ID_USER     INTEGER NOT NULL,
    ID_POLL     INTEGER NOT NULL,
    COGN        VARCHAR(50),
    NOME        VARCHAR(50),
    USN         VARCHAR(8),
    PSW         VARCHAR(8),
    DATA        TIMESTAMP,
    GRADO       SMALLINT,
    CONSTRAINT PK_POLLUSER PRIMARY KEY (ID_USER, ID_POLL)
);

CREATE TABLE POLLLOG (
    ID_LOG      INTEGER NOT NULL,
    ID_POLL     INTEGER NOT NULL,
    COGN        VARCHAR(50),
    NOME        VARCHAR(50),
    USN         VARCHAR(8),
    PSW         VARCHAR(8),
    DATA        TIMESTAMP,
    TOTACC      INTEGER,
    GRADO       SMALLINT,
    CONSTRAINT PK_POLLLOG PRIMARY KEY (ID_LOG)
);

CREATE GENERATOR GEN_ID_ISC;
CREATE GENERATOR GEN_SCU;
CREATE GENERATOR GEN_POLL;
CREATE GENERATOR GEN_POLLRIS;
CREATE GENERATOR GEN_POLLUSER;
CREATE GENERATOR GEN_POLLLOG;
