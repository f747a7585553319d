zelvano_add_test(NAME test_memberstable SOURCES tst_memberstable.cpp MembersFixture.h
                 LIBS zelvano_app)
