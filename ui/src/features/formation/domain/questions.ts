// Les cinq questions de l'évaluation d'un module, tirées de sa définition. Les options sont
// montrées dans l'ordre donné ; `bonne` est l'indice de la bonne réponse.
import type { ConfigModule } from '@/shared/modules/types';

export interface QuestionEvaluation {
  id: 'q1' | 'q2' | 'q3' | 'q4' | 'q5';
  question: string;
  options: readonly string[];
  bonne: number;
}

// Libellé du premier champ obligatoire, sinon du premier champ, sinon « Référence ».
function champAttendu(module: ConfigModule): string {
  const obligatoire = module.champs.find((c) => c.obligatoire);
  return (obligatoire ?? module.champs[0])?.libelle ?? 'Référence';
}

export function questionsEvaluation(module: ConfigModule): readonly QuestionEvaluation[] {
  const document = module.documents[0]?.nom ?? `Document ${module.nom} A4`;
  return [
    {
      id: 'q1',
      question: `Quel objet métier principal gère le module « ${module.nom} » ?`,
      options: [module.objetCentral, 'Un compte cloud distant', "Un réglage d'imprimante système"],
      bonne: 0,
    },
    {
      id: 'q2',
      question: `Lequel de ces champs appartient au formulaire du module « ${module.nom} » ?`,
      options: ['Clé API distante', champAttendu(module), 'Mot de passe serveur'],
      bonne: 1,
    },
    {
      id: 'q3',
      question: 'Quel document officiel ce module permet-il d\'éditer ?',
      options: ['Aucun document', document, 'Une page web externe'],
      bonne: 1,
    },
    {
      id: 'q4',
      question: 'Où sont enregistrées vos données saisies en mode formation ?',
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        'Sur un serveur externe sur Internet',
      ],
      bonne: 0,
    },
    {
      id: 'q5',
      question: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        'Attendre une connexion Internet obligatoire',
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        'Supprimer la base locale avant chaque saisie',
      ],
      bonne: 1,
    },
  ];
}
