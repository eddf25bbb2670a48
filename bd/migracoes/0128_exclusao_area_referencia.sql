/* The application server deletes a reference's area link by its key, as it does a customer's
   (AREAS_CLIENTES): its role gets the delete it lacked. */
GRANT DELETE ON REFERENCIAS_AREAS TO ROLE TERVIA;
COMMIT;
