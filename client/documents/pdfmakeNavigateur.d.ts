// The browser build of the PDF writer and its Roboto file system ship without types; the
// certificate code states the few members it uses.
declare module 'pdfmake/build/pdfmake';
declare module 'pdfmake/build/vfs_fonts';
