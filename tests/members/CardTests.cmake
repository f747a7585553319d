# The member card, its quick actions and mailing lists, and the shared e-mail check.
zelvano_add_test(NAME test_email SOURCES tst_email.cpp LIBS zelvano_common)
zelvano_add_test(NAME test_membercard SOURCES tst_membercard.cpp MemberCardRig.h LIBS zelvano_app)
zelvano_add_test(NAME test_quickactions SOURCES tst_quickactions.cpp MemberCardRig.h LIBS zelvano_app)
zelvano_add_test(NAME test_mailinglists SOURCES tst_mailinglists.cpp MemberCardRig.h LIBS zelvano_app)
