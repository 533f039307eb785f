// The PDF writer's browser build has no type declarations; only what the documents use.
declare module 'pdfmake/build/pdfmake.min.js' {
  interface SortiePdf {
    getBase64(): Promise<string>;
  }
  interface EcrivainPdf {
    fonts: Record<string, Record<string, string>>;
    addVirtualFileSystem(vfs: Record<string, string>): void;
    createPdf(definition: Record<string, unknown>): SortiePdf;
  }
  const pdfMake: EcrivainPdf;
  export default pdfMake;
}
