/* The remark of a vehicle's period without telemetry. */
ALTER TABLE VEICULOS_PERIODO_IGNORA_TELE ADD OBSERVACAO VARCHAR(250);
COMMIT;
