/* A unit's alarms of a time span: the store reads them to skip the alarms of a download it has
   already stored, and a unit's serial alone leaves it reading all of the unit's alarms. */
CREATE INDEX IX_ALARMES_TEMPOREAL_1 ON ALARMES_TEMPOREAL (NUMERO_SERIE, DATAHORA_GMT);
COMMIT;
