// The publisher's identity, fixed at build time: shown by the help and about screens and,
// later, on training certificates. Images are files shipped beside the page.

export const EDITEUR = {
  nom: 'KORVAL',
  slogan: 'Des outils fiables pour les structures de santé de proximité.',
  numeroAssistance: '+242 06 000 00 00',
  adresseWeb: 'www.korval.africa',
  signataireTitre: 'Le Directeur Général',
  signataireNom: 'Direction KORVAL',
  logo: 'medias/editeur/logo-korval.svg',
  signature: 'medias/editeur/signature.svg',
  cachet: 'medias/editeur/cachet.svg',
} as const;

/** The application logo (the page's favicon). */
export const LOGO_APPLICATION = 'favicon.svg';
