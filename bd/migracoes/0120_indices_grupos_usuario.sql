/* The lists that follow a user's fleet (the alarm monitor's pending alarms among them) ask, for
   every row, whether its vehicle is in one of the user's control groups. Without these indexes
   Firebird answered each such question with a hash join of both tables read whole: at 2,000
   vehicles and 20,000 alarms the alarm monitor's pending list took 11 s per query, and opening the
   monitor half a minute. With them each question is two index probes. */
CREATE INDEX IX_GRUPOSCONTROLE_VEICULOS_VEIC ON GRUPOSCONTROLE_VEICULOS (CODIGOVEICULO, CODIGOGRUPOCONTROLE);
CREATE INDEX IX_USUARIOS_GRUPOSCONTROLE_USU ON USUARIOS_GRUPOSCONTROLE (CODIGOUSUARIO, CODIGOGRUPOCONTROLE);
COMMIT;
