// Public face of the training subsystem: the evaluation rules and the learner's progress.
export * from './evaluation';
export * from './progression';
