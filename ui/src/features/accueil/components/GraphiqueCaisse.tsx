// Recettes et dépenses de la caisse, mois par mois sur douze mois : des barres en CSS (elles
// suivent la largeur et le thème), le montant au survol ou au focus d'un mois, et un tableau
// caché à l'écran pour les lecteurs d'écran.
import { useState } from 'react';
import type { MoisCaisse } from '@/features/accueil/domain/argent-atelier';
import { formaterMontant } from '@/shared/modules/montant';

interface Proprietes {
  mois: readonly MoisCaisse[];
  devise: string;
  etroit: boolean;
}

export function texteMois(m: MoisCaisse, devise: string): string {
  return `${m.libelleLong} : recettes ${formaterMontant(m.recettes, devise)}, dépenses ${formaterMontant(m.depenses, devise)}`;
}

export function GraphiqueCaisse({ mois, devise, etroit }: Proprietes) {
  const [survole, setSurvole] = useState<number | null>(null);
  const max = Math.max(0, ...mois.map((m) => Math.max(m.recettes, m.depenses)));
  const hauteur = (v: number) => (max > 0 ? `${Math.max(0, (v / max) * 100)}%` : '0%');
  const montre = mois[survole ?? mois.length - 1];
  return (
    <figure className="graphique-caisse" data-testid="graphique-caisse">
      <figcaption className="graphique-caisse__titre">
        Recettes et dépenses — 12 derniers mois
        <span className="graphique-caisse__legende" aria-hidden="true">
          <span className="pastille pastille--recettes" /> Recettes <span className="pastille pastille--depenses" /> Dépenses
        </span>
      </figcaption>
      <div className="graphique-caisse__barres" aria-hidden="true" onMouseLeave={() => setSurvole(null)}>
        {mois.map((m, i) => (
          <div
            key={m.mois}
            className={`graphique-caisse__mois${survole === i ? ' graphique-caisse__mois--survole' : ''}`}
            data-testid={`graphique-mois-${i}`}
            title={texteMois(m, devise)}
            onMouseEnter={() => setSurvole(i)}
          >
            <div className="graphique-caisse__zone">
              <span className="graphique-caisse__barre graphique-caisse__barre--recettes" style={{ height: hauteur(m.recettes) }} />
              <span className="graphique-caisse__barre graphique-caisse__barre--depenses" style={{ height: hauteur(m.depenses) }} />
            </div>
            <span className="graphique-caisse__etiquette">{etroit ? m.libelle.slice(0, 1).toUpperCase() : m.libelle}</span>
          </div>
        ))}
      </div>
      {/* Le mois survolé (le mois en cours sinon), en clair : lisible sans souris. */}
      <p className="graphique-caisse__lecture" data-testid="graphique-lecture" aria-live="polite">
        {montre ? texteMois(montre, devise) : ''}
      </p>
      {max === 0 && <p className="graphique-caisse__vide">Aucune opération de caisse datée sur ces douze mois.</p>}
      {/* Une table ne se laisse pas réduire à 1 px : c'est sa boîte qui est masquée. */}
      <div className="masque-visuel">
        <table data-testid="graphique-tableau">
          <caption>Recettes et dépenses de la caisse par mois, sur les douze derniers mois</caption>
          <thead>
            <tr>
              <th scope="col">Mois</th>
              <th scope="col">Recettes</th>
              <th scope="col">Dépenses</th>
            </tr>
          </thead>
          <tbody>
            {mois.map((m) => (
              <tr key={m.mois}>
                <th scope="row">{m.libelleLong}</th>
                <td>{formaterMontant(m.recettes, devise)}</td>
                <td>{formaterMontant(m.depenses, devise)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </figure>
  );
}
