// Vue fiche : lecture seule d'une fiche telle qu'elle était à l'ouverture. En-tête « Fiche
// <objet> — <référence> », version et badge de statut, un élément par champ (libellé affiché
// au-dessus de la valeur), puis les actions permises par le rôle.
import type { ReactNode } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import { champStatut } from '@/shared/modules/champ-statut';
import type { Fiche } from '@/shared/donnees/fiche';
import { estColonneMontant, texteStocke } from '@/features/modules/domain/colonne-montant';
import { formaterMontant } from '@/features/modules/domain/nombres';
import { presenterChamp } from '@/features/modules/domain/presentation-champ';
import type { Orientation } from '@/shared/orientation/orientations';
import { BadgeStatut } from '@/features/modules/components/BadgeStatut';
import { SelecteurOrientation } from '@/shared/orientation/SelecteurOrientation';

// Au-delà, une valeur prend toute la largeur de la fiche.
const LONGUEUR_DEMI_LARGEUR = 26;

export interface ProprietesVueFiche {
  module: ConfigModule;
  fiche: Fiche;
  devise: string;
  paysCode: string;
  telephone: boolean;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  // Orientation des fiches imprimées, gardée dès qu'elle est choisie.
  orientation: Orientation;
  surOrientation(orientation: Orientation): void;
  surWhatsApp(): void;
  surApercu(): void;
  surImprimer(): void;
  // « Exporter PDF » sur grand écran ; « PDF interne » (l'aperçu) sur téléphone.
  surExporterPdf(): void;
  surModifier(): void;
  surSupprimer(): void;
}

export function referenceFiche(module: ConfigModule, fiche: Fiche): string {
  const premiere = module.colonnes[0];
  const v = premiere !== undefined ? fiche[premiere] : undefined;
  if (v !== undefined && v !== null) return texteStocke(v);
  return texteStocke(fiche.id).slice(0, 8);
}

export function VueFiche(p: ProprietesVueFiche) {
  const { module, fiche, devise, paysCode, telephone, peutEcrire, peutSupprimer, surModifier, surSupprimer } = p;
  const statut = champStatut(module);
  const texteStatut = statut ? texteStocke(fiche[statut.cle]) : '';
  const version = texteStocke(fiche.version_enregistrement);

  return (
    <section className="carte fiche-module" data-testid={`fiche-${module.id}`}>
      <header className="fiche-module__tete">
        <div>
          <h2>
            Fiche {module.objetCentral} — {referenceFiche(module, fiche)}
          </h2>
          <p className="fiche-module__version">Version {version}</p>
        </div>
        {texteStatut !== '' && <BadgeStatut statut={texteStatut} />}
      </header>
      <dl className={telephone ? 'fiche-module__grille fiche-module__grille--telephone' : 'fiche-module__grille'}>
        {module.champs.map((champ) => {
          const brut = fiche[champ.cle];
          const absent = brut === undefined || brut === null;
          let texte: string;
          let rendu: ReactNode;
          if (estColonneMontant(champ)) {
            texte = formaterMontant(absent ? 0 : brut, devise);
            rendu = texte;
          } else if (absent) {
            texte = '—';
            rendu = texte;
          } else {
            texte = texteStocke(brut);
            rendu = champ.type === 'statut' && texte !== '' ? <BadgeStatut statut={texte} /> : texte;
          }
          const large = champ.type === 'textarea' || texte.length > LONGUEUR_DEMI_LARGEUR;
          return (
            <div key={champ.cle} className={large ? 'fiche-module__element fiche-module__element--large' : 'fiche-module__element'}>
              <dt>{presenterChamp(champ, devise, paysCode).libelleAffiche}</dt>
              <dd data-testid={`valeur-${champ.cle}`}>{rendu}</dd>
            </div>
          );
        })}
      </dl>
      <div className="fiche-module__actions">
        {peutSupprimer && (
          <button type="button" className="bouton bouton--danger" data-testid={`supprimer-fiche-${module.id}`} onClick={surSupprimer}>
            Supprimer
          </button>
        )}
        {peutEcrire && (
          <button type="button" className="bouton bouton--secondaire" data-testid={`modifier-fiche-${module.id}`} onClick={surModifier}>
            Modifier
          </button>
        )}
        {/* Les actions de documents restent ensemble : elles passent à la ligne d'un bloc. */}
        <div className="fiche-module__documents">
          <button type="button" className="bouton bouton--secondaire" data-testid={`whatsapp-${module.id}`} onClick={p.surWhatsApp}>
            WhatsApp
          </button>
          <SelecteurOrientation prefixe="orientation-fiche" sorte="fiche" valeur={p.orientation} complet={false} surChoix={p.surOrientation} />
          <button type="button" className="bouton bouton--secondaire" data-testid={`apercu-fiche-${module.id}`} onClick={p.surApercu}>
            Aperçu
          </button>
          <button type="button" className="bouton bouton--secondaire" data-testid={`imprimer-${module.id}`} onClick={p.surImprimer}>
            Imprimer
          </button>
          <button type="button" className="bouton bouton--primaire" data-testid={`pdf-${module.id}`} onClick={p.surExporterPdf}>
            {telephone ? 'PDF interne' : 'Exporter PDF'}
          </button>
        </div>
      </div>
    </section>
  );
}
