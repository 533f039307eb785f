// The host benchmarks' snapshot: 5 000 records over five tables, ~2.45 MB once written,
// the same every run (seeded).
export function snapshotDeBanc() {
  let graine = 42;
  const alea = () => {
    graine = (graine + 0x6d2b79f5) >>> 0;
    let t = graine;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const mots =
    'consultation fièvre paludisme contrôle tension ordonnance suivi pansement vaccin glycémie toux douleur'.split(' ');
  const texte = (n) => Array.from({ length: n }, () => mots[Math.floor(alea() * mots.length)]).join(' ');
  const tables = {};
  const noms = ['patients_dossiers', 'consultations', 'rendez_vous', 'pharmacie_stock', 'facturation_caisse'];
  for (const [k, nom] of noms.entries()) {
    tables[nom] = Array.from({ length: 1000 }, (_, i) => ({
      cree_le: '2026-01-05T08:00:00.000Z',
      est_exemple: false,
      est_formation: false,
      id: `${nom}-${String(i).padStart(5, '0')}-${Math.floor(alea() * 1e9).toString(16)}`,
      modifie_le: '2026-02-11T10:30:00.000Z',
      montant: Math.floor(alea() * 50000),
      nom: `Patient ${k}-${i}`,
      notes: texte(24),
      op_uuid: `00000000-0000-4000-8000-${String(k * 1000 + i).padStart(12, '0')}`,
      statut: 'actif',
      version_enregistrement: 1 + Math.floor(alea() * 4),
    }));
  }
  const compte = {
    actif: true,
    id: 'c-gest',
    identifiant: 'gest',
    nom_complet: 'Gestionnaire Banc',
    pin_hash_hex: 'a'.repeat(64),
    role: 'gestionnaire',
    sel_hex: 'b'.repeat(32),
  };
  return {
    app_nom: 'KORVAL Santelia Pro',
    app_version: '1.2.1',
    comptes: [compte],
    identifiant_paquet: 'com.korval.santelia',
    invitations: [],
    structure: { nomOrganisme: 'Centre de santé du Plateau', pays: 'CG' },
    tables,
    tombstones: [],
  };
}
