// Aide hors ligne : prise en main, puis une page par module tirée de sa définition.
import { useState } from 'react';
import { champsAReseigner, documentAssocie, libelleOnglet } from '@/features/aide/domain/aide-module';
import { Icone } from '@/shared/icone/Icone';
import type { ConfigModule } from '@/shared/modules/types';
import { NOM_PRODUIT } from '@/shared/produit';

interface Proprietes {
  modules: readonly ConfigModule[];
  assistanceWhatsApp: string;
  ouvrirModule: (id: string) => void;
  ouvrirFormation: () => void;
}

const PRISE_EN_MAIN = 'prise-en-main';

export function EcranAide({ modules, assistanceWhatsApp, ouvrirModule, ouvrirFormation }: Proprietes) {
  const [onglet, setOnglet] = useState<string>(PRISE_EN_MAIN);
  const module = modules.find((m) => m.id === onglet);

  return (
    <section className="ecran-aide" data-testid="ecran-aide">
      <div className="entete-ecran">
        <div>
          <h1>Aide interactive hors ligne — {NOM_PRODUIT}</h1>
          <p className="texte-doux">
            Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : <strong>{assistanceWhatsApp}</strong>
          </p>
        </div>
        <button type="button" className="bouton bouton--secondaire" onClick={ouvrirFormation}>
          <Icone nom="formation" taille={18} />
          Ouvrir la Formation
        </button>
      </div>

      <div className="onglets onglets--defilants" role="tablist" aria-label="Rubriques de l'aide">
        <button
          type="button"
          role="tab"
          aria-selected={onglet === PRISE_EN_MAIN}
          className={onglet === PRISE_EN_MAIN ? 'onglet actif' : 'onglet'}
          data-testid="onglet-aide-prise-en-main"
          onClick={() => setOnglet(PRISE_EN_MAIN)}
        >
          Prise en main
        </button>
        {modules.map((m) => (
          <button
            key={m.id}
            type="button"
            role="tab"
            aria-selected={onglet === m.id}
            className={onglet === m.id ? 'onglet actif' : 'onglet'}
            data-testid={`onglet-aide-${m.id}`}
            onClick={() => setOnglet(m.id)}
          >
            <Icone nom={m.icone} taille={16} />
            {libelleOnglet(m)}
          </button>
        ))}
      </div>

      {module ? (
        <article className="carte-aide" role="tabpanel">
          <h2>Module : {module.nom}</h2>
          <p>
            {'Objet géré : '}
            <strong>{module.objetCentral}</strong>
            {' · Document associé : '}
            <strong>{documentAssocie(module)}</strong>.
          </p>
          <ol className="etapes-aide">
            <li>
              {'Touchez le bouton carré '}
              <strong>« + »</strong>
              {' en haut à droite de la liste pour ouvrir le formulaire de création.'}
            </li>
            <li>
              {'Renseignez les champs obligatoires : '}
              <strong>{champsAReseigner(module)}</strong>.
            </li>
            <li>
              {'Cliquez sur '}
              <strong>Ouvrir</strong>
              {" sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher l'"}
              <strong>Aperçu A4</strong>
              {', '}
              <strong>Imprimer</strong>
              {' ou '}
              <strong>Exporter en PDF</strong>.
            </li>
            <li>
              {'Utilisez '}
              <strong>Fiche vierge</strong>
              {' pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou '}
              <strong>CSV</strong>
              {' pour exporter / importer vos tableaux.'}
            </li>
          </ol>
          <button type="button" className="bouton bouton--primaire" onClick={() => ouvrirModule(module.id)}>
            <Icone nom={module.icone} taille={18} />
            {`Ouvrir ${module.nom}`}
          </button>
        </article>
      ) : (
        <div className="cartes-aide" role="tabpanel">
          <article className="carte-aide">
            <h2>1. Travail 100 % hors ligne et données locales</h2>
            <p>
              Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise
              pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.
            </p>
          </article>
          <article className="carte-aide">
            <h2>2. Sauvegardes chiffrées et sécurité</h2>
            <p>
              {'Dans '}
              <strong>Paramètres</strong>
              {
                ', exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.'
              }
            </p>
          </article>
        </div>
      )}
    </section>
  );
}
