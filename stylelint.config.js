// Correctness checks on the style sheets, not a house style (Prettier owns the layout). The
// point is the cascade: a later block or declaration silently overriding an earlier one.
export default {
  extends: ['stylelint-config-recommended'],
  rules: {
    'declaration-block-no-redundant-longhand-properties': true,
    'shorthand-property-no-redundant-values': true,
    // Flags selectors that never meet on one element (the side bar's entries against the
    // bottom bar's); specificity, not order, settles the ones that do meet.
    'no-descending-specificity': null,
  },
};
