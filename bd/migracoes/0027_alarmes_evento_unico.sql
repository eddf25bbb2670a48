/* The store writes a unit's single event only when that unit has no event of the same device, kind
   and local time yet (a frame the tunnel sent again after a crash): an index on serial and local
   time keeps that look-up off the unit's whole alarm history. */
CREATE INDEX IX_ALARMES_TEMPOREAL_3 ON ALARMES_TEMPOREAL (NUMERO_SERIE, DATAHORA);
COMMIT;
