// A library that loads but lacks the entry zatca_api.

extern "C" int zatca_other() {
    return 0;
}
