// The automatic backups' two records in table meta: the key material (public key, private key
// wrapped under the backup phrase) and the schedule's state. Neither is in a backup's content,
// so a restore leaves both as they were.
export const CLE_CLES_SAUVEGARDE = 'sauvegarde_auto_cles';
export const CLE_ETAT_SAUVEGARDES = 'sauvegarde_auto_etat';
