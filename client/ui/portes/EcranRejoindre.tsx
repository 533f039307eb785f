// Place of the join and collaborator sign-in screen of secondary devices; its content
// arrives with the multi-device work.
export function EcranRejoindre() {
  return (
    <main class="korval-porte">
      <section class="korval-carte korval-carte-porte" aria-labelledby="rejoindre-titre">
        <h2 id="rejoindre-titre">Rejoindre l'équipe</h2>
        <p class="korval-attenue">La connexion des appareils de l'équipe sera disponible dans une prochaine version.</p>
      </section>
    </main>
  );
}
