// Cartes de l'argent de l'atelier sous les compteurs de l'accueil : chaque carte ouvre la liste
// filtrée qui la détaille, chaque ligne de livraison sa fiche.
import type { ArgentAtelier, LigneLivraison, ListeLivraisons } from '@/features/accueil/domain/argent-atelier';
import { GraphiqueCaisse } from '@/features/accueil/components/GraphiqueCaisse';
import { formaterMontant } from '@/shared/modules/montant';
import '@/features/accueil/components/accueil-argent.css';

export type CibleCarte = 'creances' | 'caisse-mois' | 'livraisons-en-retard' | 'livraisons-sous-7-jours' | 'stock-bas';

interface Proprietes {
  argent: ArgentAtelier | null;
  erreur: string;
  devise: string;
  etroit: boolean;
  ouvrir: (cible: CibleCarte) => void;
  ouvrirCommande: (id: string) => void;
}

const pluriel = (n: number, un: string, plusieurs: string) => `${n} ${n > 1 ? plusieurs : un}`;

function texteEcart(l: LigneLivraison): string {
  if (l.ecart === 0) return "aujourd'hui";
  if (l.ecart > 0) return `dans ${pluriel(l.ecart, 'jour', 'jours')}`;
  return `${pluriel(-l.ecart, 'jour', 'jours')} de retard`;
}

function LignesLivraison({ liste, ouvrir, testId }: { liste: ListeLivraisons; ouvrir: (id: string) => void; testId: string }) {
  if (liste.lignes.length === 0) return null;
  return (
    <ul className="carte-argent__lignes" data-testid={testId}>
      {liste.lignes.map((l) => (
        <li key={l.id}>
          <button type="button" className="carte-argent__ligne" onClick={() => ouvrir(l.id)} title={`Ouvrir la fiche ${l.numero}`}>
            <span className="carte-argent__ligne-ref">{l.numero || l.id}</span>
            <span className="carte-argent__ligne-texte">
              {l.client} · {l.date} · {texteEcart(l)}
            </span>
          </button>
        </li>
      ))}
      {liste.nombre > liste.lignes.length && <li className="carte-argent__suite">{`et ${liste.nombre - liste.lignes.length} autre(s)`}</li>}
    </ul>
  );
}

export function CartesArgent({ argent, erreur, devise, etroit, ouvrir, ouvrirCommande }: Proprietes) {
  if (erreur) {
    return (
      <p className="message-erreur" role="alert" data-testid="argent-erreur">
        {erreur}
      </p>
    );
  }
  if (!argent) return <p className="argent-chargement">Calcul des montants de l'atelier…</p>;
  const m = (n: number) => formaterMontant(n, devise);
  return (
    <section className="argent-atelier" aria-label="L'argent de l'atelier" data-testid="argent-atelier">
      <div className="grille-argent">
        <button type="button" className="carte-argent carte-argent--du" data-testid="carte-reste-a-recouvrer" onClick={() => ouvrir('creances')}>
          <span className="carte-argent__libelle">Reste à recouvrer</span>
          <strong className="carte-argent__valeur" data-testid="valeur-reste-a-recouvrer">
            {m(argent.resteARecouvrer)}
          </strong>
          <span className="carte-argent__detail" data-testid="detail-reste-a-recouvrer">
            {argent.nbClientsDebiteurs === 0 ? 'Aucun client ne doit rien' : `${pluriel(argent.nbClientsDebiteurs, 'client', 'clients')} à relancer`}
          </span>
        </button>

        <button type="button" className="carte-argent carte-argent--caisse" data-testid="carte-caisse" onClick={() => ouvrir('caisse-mois')}>
          <span className="carte-argent__libelle">Caisse</span>
          <strong className="carte-argent__valeur" data-testid="valeur-caisse-mois">
            {m(argent.caisseMois)}
          </strong>
          <span className="carte-argent__detail">Ce mois (entrées − sorties)</span>
          <span className="carte-argent__detail" data-testid="valeur-solde-caisse">
            Solde de toujours : <strong>{m(argent.soldeCaisse)}</strong>
          </span>
        </button>

        <div className="carte-argent carte-argent--livraisons" data-testid="carte-livraisons">
          <span className="carte-argent__libelle">Livraisons</span>
          <div className="carte-argent__paire">
            <button type="button" className="carte-argent__chiffre carte-argent__chiffre--retard" data-testid="livraisons-en-retard" onClick={() => ouvrir('livraisons-en-retard')}>
              <strong>{argent.livraisonsEnRetard.nombre}</strong> en retard
            </button>
            <button type="button" className="carte-argent__chiffre" data-testid="livraisons-sous-7-jours" onClick={() => ouvrir('livraisons-sous-7-jours')}>
              <strong>{argent.livraisonsAVenir.nombre}</strong> sous 7 jours
            </button>
          </div>
          <LignesLivraison liste={argent.livraisonsEnRetard} ouvrir={ouvrirCommande} testId="lignes-livraisons-en-retard" />
          <LignesLivraison liste={argent.livraisonsAVenir} ouvrir={ouvrirCommande} testId="lignes-livraisons-sous-7-jours" />
        </div>

        <button type="button" className="carte-argent carte-argent--stock" data-testid="carte-stock-bas" onClick={() => ouvrir('stock-bas')}>
          <span className="carte-argent__libelle">Stock bas</span>
          <strong className="carte-argent__valeur" data-testid="valeur-stock-bas">
            {argent.stockBas}
          </strong>
          <span className="carte-argent__detail">
            {argent.stockBas === 0 ? 'Aucune ligne sous son seuil' : `${pluriel(argent.stockBas, 'ligne', 'lignes')} au seuil d'alerte ou dessous`}
          </span>
        </button>
      </div>
      <GraphiqueCaisse mois={argent.mois} devise={devise} etroit={etroit} />
    </section>
  );
}
