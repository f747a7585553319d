-- Municipalities database COMUNI.FDB (UTF8), filled from comuni.csv by
-- zelvano-admin create-comuni. ATTIVO, DATA_INIZIO and DATA_FINE are the validity of
-- each code; DATA_FINE is NULL while the code is still valid.

CREATE TABLE COM (
    COMUNE      VARCHAR(36),
    CODCOM      CHAR(4) NOT NULL,
    PROV        CHAR(2),
    CAP         CHAR(5),
    PRETEL      VARCHAR(4),
    NAZIONE     VARCHAR(36),
    ATTIVO      CHAR(2),
    DATA_INIZIO DATE,
    DATA_FINE   DATE,
    CONSTRAINT PK_COM PRIMARY KEY (CODCOM)
);
CREATE INDEX IX_COM_COMUNE ON COM (COMUNE);
