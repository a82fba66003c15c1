// Premier écran : le cœur de l'application a répondu au démarrage.
import type { InfosApplication } from '@/features/demarrage/domain/infos-application';

export function EcranDemarrage({ infos }: { infos: InfosApplication }) {
  return (
    <main className="ecran-demarrage" data-testid="ecran-demarrage">
      <img className="ecran-demarrage__logo" src="./favicon.svg" alt="" width={72} height={72} />
      <h1>{infos.nom}</h1>
      <p className="ecran-demarrage__statut">Le cœur de l'application a répondu.</p>
      <dl className="ecran-demarrage__details">
        <div>
          <dt>Version</dt>
          <dd data-testid="version-application">{infos.version}</dd>
        </div>
        <div>
          <dt>Identifiant</dt>
          <dd>{infos.identifiant}</dd>
        </div>
      </dl>
    </main>
  );
}

export function EcranDemarrageEchec({ nomProduit, message }: { nomProduit: string; message: string }) {
  return (
    <main className="ecran-demarrage ecran-demarrage--echec" data-testid="ecran-demarrage-erreur">
      <img className="ecran-demarrage__logo" src="./favicon.svg" alt="" width={72} height={72} />
      <h1>{nomProduit}</h1>
      <p className="message-erreur" role="alert">
        {message}
      </p>
    </main>
  );
}
