-- Tutorial pages: none in the sample.
tutorials = tutorials or {}
