// Light and dark themes. The theme is a device setting: the last choice on the device is
// written both under "korval-theme" and under the signed-in account's copy.
import { stockageLocal } from '../../platform/stockage';

export type Theme = 'clair' | 'sombre';
export const CLE_THEME = 'korval-theme';

export function lireTheme(idCompte?: string): Theme {
  if (idCompte) {
    const copie = stockageLocal.lire(`${CLE_THEME}-${idCompte}`);
    if (copie === 'clair' || copie === 'sombre') return copie;
  }
  return stockageLocal.lire(CLE_THEME) === 'sombre' ? 'sombre' : 'clair';
}

export function appliquerTheme(theme: Theme, idCompte?: string): void {
  document.documentElement.setAttribute('data-theme', theme);
  stockageLocal.ecrire(CLE_THEME, theme);
  if (idCompte) stockageLocal.ecrire(`${CLE_THEME}-${idCompte}`, theme);
}

export const themeOppose = (theme: Theme): Theme => (theme === 'sombre' ? 'clair' : 'sombre');
