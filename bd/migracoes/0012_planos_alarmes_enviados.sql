/* A unit's sent alarm patterns are one row per pattern (event identifier and list 'E' or 'H'):
   the unit and vehicle alone do not key them. */
ALTER TABLE PLANOS_ALARMESENVIADOS DROP CONSTRAINT PK_PLANOS_ALARMESENVIADOS;
CREATE INDEX IX_PLANOS_ALARMESENVIADOS_0 ON PLANOS_ALARMESENVIADOS (CODIGODISPOSITIVO, CODIGOVEICULO);
