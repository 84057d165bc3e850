/*
   opname.h

   Automatically created by KRB on <time>
*/


#ifndef OPNAME_H
#define OPNAME_H


#define OPENING_COUNT       76


typedef struct {
  char *name;
  char *sequence;
  int hash_val1;
  int hash_val2;
  int level;
} OpeningDescriptor;


extern OpeningDescriptor opening_list[OPENING_COUNT];


#endif  /* OPNAME_H */
