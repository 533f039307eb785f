// One line icon of the set shipped beside the page ("icones/{nom}.svg"). Icons are images,
// so the stylesheet recolours them (white in primary buttons, near-white in the dark theme).

export function Icone({ nom, taille = 20 }: { nom: string; taille?: number }) {
  const fichier = nom.endsWith('.svg') ? nom : `${nom}.svg`;
  return (
    <img
      class="korval-icone"
      src={`icones/${fichier}`}
      width={taille}
      height={taille}
      alt=""
      aria-hidden="true"
      draggable={false}
    />
  );
}
