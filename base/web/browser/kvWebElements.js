// The browser side of the web elements. The live connection, form posting
// and the theme and zoom switches build on this object.
window.kvw = window.kvw || {};
