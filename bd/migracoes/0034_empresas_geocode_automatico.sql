/* A company may have the fleet screen name the vehicles' streets only on request ('F'); by default
   they are named as the positions come. */
ALTER TABLE EMPRESAS ADD GEOCODE_AUTOMATICO VARCHAR(1) DEFAULT 'T';
COMMIT;
