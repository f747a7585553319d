# The member card, its quick actions and mailing lists, and the shared e-mail check.
zelvano_add_test(NAME test_email SOURCES tst_email.cpp LIBS zelvano_common)
